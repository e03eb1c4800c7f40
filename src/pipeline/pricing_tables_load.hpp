#pragma once
// The reference tables and rates a run prices with, loaded with the usual settings, for batch and
// the service alike.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/pricer.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin {

// The rates of the file at `path` (see tables/settings.hpp: rates_file_path), or the built-in
// 2017 rates when `path` is empty; nothing when the file is refused, with `problem` naming its
// line and the reason.
// `source`, when given, names the rates as a run's summary does: the file with its size, digest
// and number of rates, or the built-in rates by the digest of their text as a rates file.
std::optional<PeriodRates> load_period_rates(const std::string& path, std::string& problem,
                                             TableSource* source = nullptr);
// What to do about a refused rates file.
inline constexpr const char* kRatesFileAdvice =
    "correct the rates file, or leave QUORVELIN_RATES and --rates unset to price with the "
    "built-in 2017 rates";

// A load of the three reference files as it went.
struct PricingTablesLoad {
  // Always set: a table whose file failed stays empty, so that its claims fail their lookup.
  std::shared_ptr<const PricingTables> tables;
  // A line for each error and warning of the load, as every front end writes them.
  std::vector<std::string> messages;
  bool file_failed = false;  // a file could not be opened or read whole

  // Every table loaded with usable entries: nothing to say about any file.
  bool complete() const { return messages.empty(); }
};

// Loads the three reference files named by CBSAXFILE, HRGFILE and REVFILE (reference_paths()),
// or others, whatever fails, to price with `rates`.
// `rates_source` is named after the reference files among the tables' sources.
PricingTablesLoad load_pricing_tables_as_found(const ReferencePaths& paths = reference_paths(),
                                               const PeriodRates& rates = kRates2017,
                                               const TableSource& rates_source = {});

// The load of the rates of `rates_file` (empty: the built-in rates) and of the reference files
// for a run that needs every file: `messages` gets the load's lines; nothing when the rates file
// is refused or a reference file fails, since then no claim can be priced right, and the last
// message then says what to do.
std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages,
                                                         const std::string& rates_file);

// What to do when the reference files fail, as the last line after the load's own.
std::string reference_files_advice();

}  // namespace quorvelin
