#include "manager/reference_data.hpp"

namespace quorvelin {

std::unique_ptr<ReferenceTables> make_reference_tables() {
  return std::make_unique<ReferenceTables>();
}

// Placeholder until the loader is built: every table stays empty.
void load_reference_tables(ReferenceTables& tables, FileErrors&) {
  tables.cbsa.fill(0xFF);
  tables.hrg.fill(0xFF);
  tables.rev.fill(0xFF);
}

}  // namespace quorvelin
