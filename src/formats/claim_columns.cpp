/*
 * Builds, on first use, the column descriptions of the claim record's fields and fillers, and
 * answers lookups from them. A field's kind, scale and name decide its form, and the form and
 * width go into choosing the functions that write, read and store its bytes. Both lists and the
 * name index live in one static object, so the spans and pointers handed out stay valid while the
 * program runs.
 */
#include "formats/claim_columns.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvelin {
namespace {

// A return code is a code, not a count: "07" is written as its two characters, as the
// messages and the summary name it.
constexpr std::string_view kReturnCodeField = "hha_rtc";

ColumnForm form_of(const ClaimField& field) {
  if (field.kind == FieldKind::kText) return ColumnForm::kText;
  if (field.scale > 0) return ColumnForm::kDecimal;
  // "_date" counts anywhere in the name, so naming a whole-number field that way changes how files
  // show it. The scale is tested first: a field with decimals never gets here.
  if (field.name == kReturnCodeField || field.name.find("_date") != std::string::npos)
    return ColumnForm::kDigits;
  return ColumnForm::kWhole;
}

ClaimColumn column_of(const ClaimField& field) {
  const ColumnForm form = form_of(field);
  const bool number = field.number != nullptr;
  return {field.name,
          field.offset,
          field.width,
          field.scale,
          form,
          field.role == FieldRole::kOutput,
          field.number,
          column_writers(form, field.width, field.scale, number),
          column_readers(form, field.width, number),
          column_stores(form, field.width, field.number)};
}

ClaimColumn filler_column(std::string name, std::size_t offset, std::size_t width) {
  return {std::move(name),
          offset,
          width,
          0,
          ColumnForm::kFiller,
          false,
          nullptr,
          column_writers(ColumnForm::kFiller, width, 0, false),
          column_readers(ColumnForm::kFiller, width, false),
          column_stores(ColumnForm::kFiller, width, nullptr)};
}

struct Columns {
  std::vector<ClaimColumn> claim;
  std::vector<ClaimColumn> reserved;
  // Every column by its name: a CSV header names some hundreds of them.
  std::unordered_map<std::string_view, const ClaimColumn*> by_name;
  std::size_t longest_name = 0;
};

const Columns& columns() {
  static const Columns all = [] {
    Columns c;
    // One pass for each role puts the input columns before the output columns, however
    // claim_fields() mixes them.
    for (FieldRole role : {FieldRole::kInput, FieldRole::kOutput})
      for (const ClaimField& field : claim_fields())
        if (field.role == role) c.claim.push_back(column_of(field));
    for (const ClaimField& field : claim_fields())
      if (field.role == FieldRole::kReserved) c.reserved.push_back(column_of(field));
    c.reserved.push_back(filler_column("filler_36", offsetof(ClaimRecord, filler_36),
                                       sizeof(ClaimRecord::filler_36)));
    c.reserved.push_back(filler_column("filler_50", offsetof(ClaimRecord, filler_50),
                                       sizeof(ClaimRecord::filler_50)));
    c.reserved.push_back(filler_column("filler_599", offsetof(ClaimRecord, filler_599),
                                       sizeof(ClaimRecord::filler_599)));
    // Runs once both lists are complete, as the map's keys and values point into their elements
    // and a later push_back could move those. Returning c is harmless: a moved vector hands over
    // its storage.
    for (const auto* list : {&c.claim, &c.reserved}) {
      for (const ClaimColumn& column : *list) {
        c.by_name.emplace(column.name, &column);
        c.longest_name = std::max(c.longest_name, column.name.size());
      }
    }
    return c;
  }();
  return all;
}

}  // namespace

std::span<const ClaimColumn> claim_columns() {
  return columns().claim;
}
std::span<const ClaimColumn> reserved_columns() {
  return columns().reserved;
}

const ClaimColumn* find_claim_column(std::string_view name) {
  const Columns& all = columns();
  // A longer name cannot match, so it is turned away before being copied.
  if (name.size() > all.longest_name) return nullptr;
  // Names are matched without regard to case; the columns' own are in lower case.
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto found = all.by_name.find(lower);
  return found == all.by_name.end() ? nullptr : found->second;
}

}  // namespace quorvelin
