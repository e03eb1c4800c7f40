/*
 * Ties each claim format to the functions that read and write it, through a constant table that
 * the lookups scan in order. Output is a header, then one write call a claim into the caller's
 * string, then a footer. Small adapters fit the CSV and JSON writers to the table's shared
 * signatures, dropping the arguments a format has no use for. Lookups hand out pointers and
 * references into the table, valid for the whole run.
 */
#include "formats/claim_formats.hpp"

#include <algorithm>
#include <vector>

#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"

namespace quorvelin {
namespace {

std::string no_text(bool) {
  return {};
}
std::string no_footer() {
  return {};
}

// The claim's bytes go out as they lie in memory, followed by a newline; the status and message
// held beside the claim are not written.
void record_priced(std::string& out, const PricingResult& priced, bool, bool) {
  out.append(reinterpret_cast<const char*>(priced.claim), sizeof(ClaimRecord));
  out.push_back('\n');
}
void record_claim(std::string& out, const ClaimRecord& claim, bool, bool) {
  out.append(reinterpret_cast<const char*>(&claim), sizeof(ClaimRecord));
  out.push_back('\n');
}

std::string csv_header(bool priced) {
  return priced ? csv_output_header() : csv_claim_header();
}
void csv_priced(std::string& out, const PricingResult& priced, bool digits, bool) {
  append_csv_row(out, priced, digits);
}
void csv_claim(std::string& out, const ClaimRecord& claim, bool digits, bool) {
  append_csv_claim(out, claim, digits);
}

void jsonl_priced(std::string& out, const PricingResult& priced, bool digits, bool) {
  append_json_line(out, priced, digits);
}
void jsonl_claim(std::string& out, const ClaimRecord& claim, bool digits, bool) {
  append_json_claim(out, claim, digits);
}

// A JSON array: the objects of JSON Lines, a comma before each but the first.
std::string json_header(bool) {
  return "[";
}
// `first` must be true for the first claim of the whole output only, not of each block, or a comma
// goes missing. With no claims, header and footer alone give "[]".
void json_priced(std::string& out, const PricingResult& priced, bool digits, bool first) {
  if (!first) out.push_back(',');
  append_json_line(out, priced, digits);
  out.pop_back();  // the line end
}
void json_claim(std::string& out, const ClaimRecord& claim, bool digits, bool first) {
  if (!first) out.push_back(',');
  append_json_claim(out, claim, digits);
  out.pop_back();
}
std::string json_footer() {
  return "]";
}

std::unique_ptr<ClaimSource> read_json_lines(std::string_view body, bool&, ClaimError&) {
  return json_line_claims(body);
}
std::unique_ptr<ClaimSource> read_csv(std::string_view body, bool&, ClaimError& error) {
  return csv_claims(body, error);
}

// Values follow the field order of ClaimFormatEntry; the five flags are file input, file output,
// service body, digits and trace, so a swapped pair still compiles.
constexpr ClaimFormatEntry kFormats[] = {
    {ClaimFormat::kRecord, "record", "application/octet-stream", true, true, false, false, false,
     512, no_text, record_priced, record_claim, no_footer, nullptr, nullptr},
    {ClaimFormat::kCsv, "csv", "text/csv", true, true, true, true, false, 256, csv_header,
     csv_priced, csv_claim, no_footer, read_csv, csv_body_pieces},
    {ClaimFormat::kJsonl, "jsonl", "application/x-ndjson", false, true, true, true, true, 64,
     no_text, jsonl_priced, jsonl_claim, no_footer, read_json_lines, json_line_pieces},
    {ClaimFormat::kJson, "json", "application/json", false, false, true, true, true, 64,
     json_header, json_priced, json_claim, json_footer, json_claims, json_array_pieces},
};

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::span<const ClaimFormatEntry> claim_formats() {
  return kFormats;
}

const ClaimFormatEntry* claim_format_named(std::string_view name) {
  for (const ClaimFormatEntry& entry : kFormats)
    if (entry.name == name) return &entry;
  return nullptr;
}

const ClaimFormatEntry& claim_format(ClaimFormat format) {
  for (const ClaimFormatEntry& entry : kFormats)
    if (entry.format == format) return entry;
  // A value without an entry falls back to the first one, record, so the table's order matters
  // here.
  return kFormats[0];
}

const ClaimFormatEntry* claim_format_of_content_type(std::string_view content_type) {
  std::string_view type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  for (const ClaimFormatEntry& entry : kFormats) {
    // Sizes must match first: std::equal below takes its length from `type` alone and would read
    // past a shorter entry.
    if (!entry.service_body || entry.content_type.size() != type.size()) continue;
    // Only the request's side is lowered, so the table's content types must be in lower case.
    if (std::equal(type.begin(), type.end(), entry.content_type.begin(),
                   [](char a, char b) { return lower(a) == b; }))
      return &entry;
  }
  return nullptr;
}

std::vector<std::string> claim_file_formats(bool input) {
  std::vector<std::string> names;
  for (const ClaimFormatEntry& entry : kFormats)
    if (input ? entry.file_input : entry.file_output) names.emplace_back(entry.name);
  return names;
}

std::string either_of(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Of three names, the second follows ", " and the third " or "; a single name gets neither.
    if (i > 0) text.append(i + 1 == names.size() ? " or " : ", ");
    text.append(names[i]);
  }
  return text;
}

}  // namespace quorvelin
