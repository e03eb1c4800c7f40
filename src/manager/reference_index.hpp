#pragma once
// The lookup index of the tables the manager loaded; build it again after each load.

#include "driver/lookup_index.hpp"
#include "manager/reference_data.hpp"

namespace quorvelin {

inline LookupIndex build_lookup_index(const ReferenceTables& tables) {
  return build_lookup_index(tables.cbsa, tables.msa, tables.hrg, tables.rev);
}

}  // namespace quorvelin
