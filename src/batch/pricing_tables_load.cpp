/*
 * Loads the reference tables and gathers what went wrong as printable lines. One entry point hands
 * back tables whatever happened; the other builds on it and refuses them once a file has failed.
 */
#include "batch/pricing_tables_load.hpp"

#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {

PricingTablesLoad load_pricing_tables_as_found(const ReferencePaths& paths) {
  auto tables = make_reference_tables();
  FileErrors errors{};
  const ReferenceLoad load = load_reference_tables_from(paths, *tables, errors);
  PricingTablesLoad result;
  // Errors and warnings alike (a table that loaded no usable entry is a warning).
  for (const LoadMessage& message : load_messages(errors, load))
    result.messages.push_back(format_load_message(message));
  // Only file errors set this flag; a warning adds a message but leaves it false.
  result.file_failed = errors.any();
  result.tables = make_pricing_tables(std::move(tables), table_sources(load));
  return result;
}

std::string reference_files_advice() {
  return std::string(
             "no claims can be priced; set CBSAXFILE, HRGFILE and REVFILE to the reference "
             "files, or unset them to use ")
      .append(default_data_folder());
}

// Lines are appended, so what the caller already holds in messages stays in front of them.
std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages) {
  PricingTablesLoad load = load_pricing_tables_as_found();
  messages.insert(messages.end(), load.messages.begin(), load.messages.end());
  // Warnings alone do not stop a run, though their lines are passed on.
  if (!load.file_failed) return std::move(load.tables);
  messages.push_back(reference_files_advice());
  return nullptr;
}

}  // namespace quorvelin
