#pragma once
// The reference tables a run prices with, loaded with the usual settings, for batch and the
// service alike.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/pricer.hpp"

namespace quorvelin {

// The rates of the file at `path` (see tables/settings.hpp: rates_file_path), or the built-in
// 2017 rates when `path` is empty; nothing when the file is refused, with `problem` naming its
// line and the reason.
std::optional<PeriodRates> load_period_rates(const std::string& path, std::string& problem);
// What to do about a refused rates file.
inline constexpr const char* kRatesFileAdvice =
    "correct the rates file, or leave QUORVELIN_RATES and --rates unset to price with the "
    "built-in 2017 rates";

// Loads the rates of `rates_file` (empty: the built-in rates) and the three reference files
// named by CBSAXFILE, HRGFILE and REVFILE; `messages` gets a line for each error and warning of
// the load, as every front end writes them. Nothing when a file fails, since without every
// table no claim can be priced right; the last message then says what to do.
std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages,
                                                         const std::string& rates_file);

}  // namespace quorvelin
