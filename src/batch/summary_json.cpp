/*
 * Builds the JSON pieces of a run summary and writes the finished object as text. Amounts travel
 * through the JSON value as marked strings made by exact_amount, and become bare numbers when
 * dump_exact_json strips mark and quotes, so the two must be used together. The remaining
 * functions turn counts, calculators and table files into objects and arrays.
 */
#include "batch/summary_json.hpp"

#include "tables/file_digest.hpp"

namespace quorvelin {
namespace {

// Longer than any field a summary names, so no claim's text can hold it.
constexpr std::string_view kAmountMark = "\x01quorvelin exact amount\x01";

}  // namespace

SummaryJson exact_amount(long long cents) {
  return std::string(kAmountMark) + cents_text(cents);
}

std::string dump_exact_json(const SummaryJson& summary) {
  // Invalid UTF-8 in a field is replaced here; the library's default would throw.
  std::string text = summary.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // Dumping the mark yields it as the text holds it, with its control characters escaped.
  const std::string mark = "\"" + SummaryJson(std::string(kAmountMark)).dump().substr(1);
  const std::string open = mark.substr(0, mark.size() - 1);  // the quote and the escaped mark
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  // Each pass copies the text before a mark, then the decimal up to its closing quote, so a marked
  // "1413.26" comes out as 1413.26. An amount holds no quote itself, so the next one ends it.
  for (std::size_t found; (found = text.find(open, at)) != std::string::npos;) {
    out.append(text, at, found - at);
    const std::size_t value = found + open.size();
    const std::size_t close = text.find('"', value);
    out.append(text, value, close - value);
    at = close + 1;
  }
  out.append(text, at, std::string::npos);
  return out;
}

SummaryJson return_codes_json(const RunCounts& counts) {
  SummaryJson codes = SummaryJson::object();
  for (std::size_t code = 0; code < counts.return_codes.size(); ++code)
    if (counts.return_codes[code] > 0) codes[two_digit_code(code)] = counts.return_codes[code];
  if (counts.other_return_codes > 0) codes["other"] = counts.other_return_codes;
  return codes;
}

SummaryJson missing_json(const std::vector<MissingCalculator>& missing) {
  // Made an array at once, so that an empty list is written as [] and not null.
  SummaryJson modules = SummaryJson::array();
  for (const MissingCalculator& m : missing)
    modules.push_back({{"calculator", m.module},
                       {"claims", m.claims},
                       {"first_record", m.first_record},
                       {"thru_date", m.thru_date},
                       {"message", m.reason}});
  return modules;
}

SummaryJson sources_json(const std::vector<TableSource>& sources) {
  SummaryJson list = SummaryJson::array();
  for (const TableSource& s : sources)
    list.push_back({{"table", s.label},
                    {"path", s.path},
                    {"bytes", s.bytes},
                    {"sha256", s.sha256},
                    {"entries", s.entries}});
  return list;
}

SummaryJson run_facts_json(const RunFacts& facts) {
  SummaryJson json = {{"program", facts.program},
                      {"version", QUORVELIN_VERSION},
                      {"input", facts.input},
                      {"started", facts.started}};
  if (facts.tables.empty()) return json;  // a conversion reads no table
  // A filled proposed side makes this a comparison, and the first side's keys then begin with
  // current_.
  const bool compared = !facts.proposed_tables.empty();
  json[compared ? "current_tables" : "tables"] = sources_json(facts.tables);
  json[compared ? "current_tables_sha256" : "tables_sha256"] = sources_digest(facts.tables);
  if (compared) {
    json["proposed_tables"] = sources_json(facts.proposed_tables);
    json["proposed_tables_sha256"] = sources_digest(facts.proposed_tables);
  }
  return json;
}

}  // namespace quorvelin
