/*
 * Builds two JSON texts about the service: its return codes, and the tables a pricer pool prices
 * with. For the second, each reference table is first summarised from its loaded entries, then
 * joined by position with the source it was read from. The rates come from the source that follows
 * those of the tables.
 */
#include "serve/reference_listing.hpp"

#include <nlohmann/json.hpp>

#include "records/return_codes.hpp"
#include "records/table_traits.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;

// Entries count from the first while they are loaded.
template <typename Table>
json table_summary(const Table& table) {
  using Traits = TableTraits<typename Table::EntryType>;
  const char* label = Traits::file.label;
  const char* external_name = Traits::file.setting;
  const auto code = [](const auto& entry) -> const auto& {
    return entry.*Traits::code;
  };
  const auto effective_date = [](const auto& entry) -> const auto& {
    return entry.*Traits::effective_date;
  };
  std::size_t entries = 0;
  std::string earliest;
  std::string latest;
  // Entries are numbered from 1, so the bound is inclusive; the first unloaded code ends the
  // count, and a full table ends at its capacity.
  for (std::size_t n = 1; n <= Table::capacity; ++n) {
    const auto& entry = table.entry(n);
    if (is_unloaded_code(code(entry))) break;
    ++entries;
    const std::string date = effective_date(entry).str();
    // Dates compare as text, which follows the calendar for year-first digits: "20161001" sorts
    // before "20170101". An empty string means no date has been taken yet.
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
  json codes = json::array();
  for (const ReturnCode& code : return_codes())
    codes.push_back({{"code", code.code},
                     {"status", pricing_status_name(code.status)},
                     {"message", code.message},
                     {"set_when", code.when}});
  return json{{"return_codes", codes}}.dump();
}

std::string tables_json(const PricerPool& pool) {
  const PricingTables& pricing = pool.tables();
  const ReferenceTables& t = *pricing.tables;
  json tables = json::array();
  // The order must match that of `pricing.sources`, since the loop below pairs them by index
  // alone.
  tables.push_back(table_summary(t.cbsa));
  tables.push_back(table_summary(t.hrg));
  tables.push_back(table_summary(t.rev));
  // Where each table was read from, as the run summaries name it.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // A source without a digest keeps its path but gets null for bytes and digest.
    const bool read = i < pricing.sources.size() && !pricing.sources[i].sha256.empty();
    const TableSource* source = read ? &pricing.sources[i] : nullptr;
    json& table = tables[i];
    table["path"] = i < pricing.sources.size() ? json(pricing.sources[i].path) : json();
    table["bytes"] = read ? json(source->bytes) : json();
    table["sha256"] = read ? json(source->sha256) : json();
  }
  json rates;  // named after the reference files among the sources
  // With three tables the rates are source 3; if there is none, `rates` stays null.
  if (pricing.sources.size() > tables.size()) {
    const TableSource& r = pricing.sources[tables.size()];
    rates["label"] = r.label;
    rates["path"] = r.path;
    rates["bytes"] = r.bytes;
    rates["sha256"] = r.sha256;
    rates["entries"] = r.entries;
  }
  json listing;
  listing["version"] = QUORVELIN_VERSION;
  listing["tables_sha256"] = pool.tables_sha256();
  listing["tables"] = tables;
  listing["rates"] = rates;
  // Compact output; invalid UTF-8, as a file path may hold, is replaced instead of making `dump`
  // throw.
  return listing.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace quorvelin
