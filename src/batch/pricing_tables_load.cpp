#include "batch/pricing_tables_load.hpp"

#include "tables/settings.hpp"

namespace quorvelin {

std::shared_ptr<const PricingTables> load_pricing_tables_from(const ReferencePaths& paths,
                                                              bool entries_required,
                                                              std::vector<std::string>& messages) {
  auto tables = make_reference_tables();
  FileErrors errors{};
  const ReferenceLoad load = load_reference_tables_from(paths, *tables, errors);
  // Errors and warnings alike; only an error keeps the tables from being used, unless a table
  // without entries must be refused too.
  const std::vector<LoadMessage> found = load_messages(errors, load);
  for (const LoadMessage& message : found) messages.push_back(format_load_message(message));
  if (errors.any() || (entries_required && !found.empty())) return nullptr;
  return make_pricing_tables(std::move(tables));
}

std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages) {
  auto tables = load_pricing_tables_from(reference_paths(), false, messages);
  if (!tables)
    messages.push_back(
        std::string("no claims can be priced; set CBSAXFILE, HRGFILE and REVFILE to the reference "
                    "files, or unset them to use ")
            .append(default_data_folder()));
  return tables;
}

}  // namespace quorvelin
