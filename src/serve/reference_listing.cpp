#include "serve/reference_listing.hpp"

#include <nlohmann/json.hpp>

#include "records/messages.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Entries count from the first while they are loaded: an unloaded entry is hex FF.
template <typename Table, typename EffectiveDate>
json table_summary(const char* label, const char* external_name, const Table& table,
                   EffectiveDate effective_date) {
  std::size_t entries = 0;
  std::string earliest;
  std::string latest;
  for (std::size_t n = 1; n <= Table::capacity; ++n) {
    const auto& entry = table.entry(n);
    if (static_cast<unsigned char>(*reinterpret_cast<const char*>(&entry)) == 0xFF) break;
    ++entries;
    const std::string date = effective_date(entry).str();
    if (earliest.empty() || date < earliest) earliest = date;
    if (latest.empty() || date > latest) latest = date;
  }
  return {{"label", label},
          {"external_name", external_name},
          {"entries", entries},
          {"capacity", Table::capacity},
          {"earliest_effective_date", entries == 0 ? json() : json(earliest)},
          {"latest_effective_date", entries == 0 ? json() : json(latest)}};
}

}  // namespace

std::string return_codes_json() {
  const std::string undefined = return_code_message(Unsigned<2>{{'9', '9'}});
  json codes = json::array();
  for (int code = 0; code < 100; ++code) {
    Unsigned<2> rtc{{static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)}};
    const std::string message = return_code_message(rtc);
    if (message == undefined) continue;
    codes.push_back({{"code", std::string(rtc.digits, 2)}, {"message", trimmed(message)}});
  }
  return json{{"return_codes", codes}}.dump();
}

std::string tables_json(const PricingTables& pricing) {
  const ReferenceTables& t = *pricing.tables;
  json tables = json::array();
  tables.push_back(table_summary("CBSA File", "CBSAXFILE", t.cbsa,
                                 [](const CbsaEntry& e) { return e.cbsax_eff_date; }));
  tables.push_back(table_summary("HRG File", "HRGFILE", t.hrg,
                                 [](const HrgTableEntry& e) { return e.tb_hrg_effdate; }));
  tables.push_back(table_summary("REV File", "REVFILE", t.rev,
                                 [](const RevTableEntry& e) { return e.tb_rev_effdate; }));
  return json{{"tables", tables}}.dump();
}

}  // namespace quorvelin
