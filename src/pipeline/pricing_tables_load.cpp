/*
 * Gathers the rates and the three reference files into one set of pricing tables, with messages
 * about how the load went. The rates come from a file or are built in;
 * load_pricing_tables_as_found then builds tables whatever fails, and load_pricing_tables puts the
 * stricter rule on top, giving none after a failure.
 */
#include "pipeline/pricing_tables_load.hpp"

#include "calculator/rules_2017.hpp"
#include "tables/file_digest.hpp"
#include "tables/rates_file.hpp"
#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {

std::optional<PeriodRates> load_period_rates(const std::string& path, std::string& problem,
                                             TableSource* source) {
  if (!path.empty()) return read_rates_file(path, problem, source);
  if (source != nullptr) {
    // The built-in rates have no file to measure, so size and digest are taken from their text in
    // the rates file's form.
    const std::string text = rates_file_text(kRates2017);
    *source = {kRatesFileLabel, "(built-in 2017 rates)", text.size(), sha256_hex(text),
               rate_fields().size()};
  }
  return kRates2017;
}

PricingTablesLoad load_pricing_tables_as_found(const ReferencePaths& paths,
                                               const PeriodRates& rates,
                                               const TableSource& rates_source) {
  auto tables = make_reference_tables();
  FileErrors errors{};
  const ReferenceLoad load = load_reference_tables_from(paths, *tables, errors);
  PricingTablesLoad result;
  // Errors and warnings alike (a table that loaded no usable entry is a warning).
  for (const LoadMessage& message : load_messages(errors, load))
    result.messages.push_back(format_load_message(message));
  // Kept apart from the messages, because a warning also adds one but does not make
  // load_pricing_tables refuse the tables.
  result.file_failed = errors.any();
  std::vector<TableSource> sources = table_sources(load);
  // A source without a label is left out of the list.
  if (!rates_source.label.empty()) sources.push_back(rates_source);
  result.tables = make_pricing_tables(std::move(tables), std::move(sources), rates);
  return result;
}

std::string reference_files_advice() {
  return std::string(
             "no claims can be priced; set CBSAXFILE, HRGFILE and REVFILE to the reference "
             "files, or unset them to use ")
      .append(default_data_folder());
}

std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages,
                                                         const std::string& rates_file) {
  std::string problem;
  TableSource source;
  // Settled before the reference files are read: refused rates return at once, and the messages
  // then speak of the rates alone.
  const std::optional<PeriodRates> rates = load_period_rates(rates_file, problem, &source);
  if (!rates) {
    messages.push_back(problem);
    messages.push_back(std::string("no claims can be priced; ") + kRatesFileAdvice);
    return nullptr;
  }
  PricingTablesLoad load = load_pricing_tables_as_found(reference_paths(), *rates, source);
  // Added on success too, so a caller given tables may still have warnings to show.
  messages.insert(messages.end(), load.messages.begin(), load.messages.end());
  if (!load.file_failed) return std::move(load.tables);
  messages.push_back(reference_files_advice());
  return nullptr;
}

}  // namespace quorvelin
