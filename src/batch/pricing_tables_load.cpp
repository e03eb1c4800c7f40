#include "batch/pricing_tables_load.hpp"

#include "calculator/rules_2017.hpp"
#include "tables/rates_file.hpp"
#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {

std::optional<PeriodRates> load_period_rates(const std::string& path, std::string& problem) {
  if (path.empty()) return kRates2017;
  return read_rates_file(path, problem);
}

std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages,
                                                         const std::string& rates_file) {
  std::string problem;
  const std::optional<PeriodRates> rates = load_period_rates(rates_file, problem);
  if (!rates) {
    messages.push_back(problem);
    messages.push_back(std::string("no claims can be priced; ") + kRatesFileAdvice);
    return nullptr;
  }
  auto tables = make_reference_tables();
  FileErrors errors{};
  const ReferenceLoad load = load_reference_tables(*tables, errors);
  // Errors and warnings alike; only an error keeps the tables from being used.
  for (const LoadMessage& message : load_messages(errors, load))
    messages.push_back(format_load_message(message));
  if (!errors.any()) return make_pricing_tables(std::move(tables), *rates);
  messages.push_back(
      std::string("no claims can be priced; set CBSAXFILE, HRGFILE and REVFILE to the reference "
                  "files, or unset them to use ")
          .append(default_data_folder()));
  return nullptr;
}

}  // namespace quorvelin
