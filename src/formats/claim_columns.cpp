#include "formats/claim_columns.hpp"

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
  if (field.name == kReturnCodeField || field.name.find("_date") != std::string::npos)
    return ColumnForm::kDigits;
  return ColumnForm::kWhole;
}

ClaimColumn column_of(const ClaimField& field) {
  const ColumnForm form = form_of(field);
  return {field.name,   field.offset,
          field.width,  field.scale,
          form,         field.role == FieldRole::kOutput,
          field.number, column_writers(form, field.width, field.number != nullptr)};
}

ClaimColumn filler_column(std::string name, std::size_t offset, std::size_t width) {
  return {std::move(name),     offset, width,   0,
          ColumnForm::kFiller, false,  nullptr, column_writers(ColumnForm::kFiller, width, false)};
}

struct Columns {
  std::vector<ClaimColumn> claim;
  std::vector<ClaimColumn> reserved;
};

const Columns& columns() {
  static const Columns all = [] {
    Columns c;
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
    return c;
  }();
  return all;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const ClaimColumn> claim_columns() {
  return columns().claim;
}
std::span<const ClaimColumn> reserved_columns() {
  return columns().reserved;
}

// Every column by its name in lower case: a request's claims name their fields one by one, and
// the names of one claim may differ from the last one's.
const std::unordered_map<std::string_view, const ClaimColumn*>& columns_by_name() {
  static const auto by_name = [] {
    std::unordered_map<std::string_view, const ClaimColumn*> map;
    for (const auto* list : {&columns().claim, &columns().reserved})
      for (const ClaimColumn& column : *list) map.emplace(column.name, &column);
    return map;
  }();
  return by_name;
}

const ClaimColumn* find_claim_column(std::string_view name) {
  const auto& by_name = columns_by_name();
  if (const auto found = by_name.find(name); found != by_name.end()) return found->second;
  // Names are matched without regard to case; a name not written in lower case is looked for
  // name by name.
  for (const auto* list : {&columns().claim, &columns().reserved})
    for (const ClaimColumn& column : *list)
      if (same_name(name, column.name)) return &column;
  return nullptr;
}

}  // namespace quorvelin
