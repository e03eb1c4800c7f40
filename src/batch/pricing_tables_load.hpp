#pragma once
// The reference tables a run prices with, loaded with the usual settings, for batch and the
// service alike.

#include <memory>
#include <string>
#include <vector>

#include "driver/pricer.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin {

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
// or others, whatever fails.
PricingTablesLoad load_pricing_tables_as_found(const ReferencePaths& paths = reference_paths());

// The same load for a run that needs every file: `messages` gets the load's lines; nothing when
// a file fails, since without every table no claim can be priced right, and the last message
// then says what to do.
std::shared_ptr<const PricingTables> load_pricing_tables(std::vector<std::string>& messages);

// What to do when the reference files fail, as the last line after the load's own.
std::string reference_files_advice();

}  // namespace quorvelin
