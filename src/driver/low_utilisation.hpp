#pragma once
// The driver's low-utilisation test: a claim of fewer visits than this in all needs no case-mix
// code (it is paid per visit) and keeps its billed codes unweighed, for claims of every period.

#include "records/field_types.hpp"

namespace quorvelin {

inline constexpr int kLowUtilisationVisits = 5;

inline bool is_low_utilisation(const Unsigned<5>& total_visits) {
  return total_visits.whole_is_below<kLowUtilisationVisits>();
}

}  // namespace quorvelin
