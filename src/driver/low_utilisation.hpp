#pragma once
// The driver's low-utilisation test: a claim of fewer visits than this in all needs no case-mix
// code (it is paid per visit) and keeps its billed codes unweighed, for claims of every period.

#include "records/visit_counts.hpp"

namespace quorvelin {

inline constexpr int kLowUtilisationVisits = 5;

inline bool is_low_utilisation(const VisitCounts& visits) {
  return visits.total_visits < kLowUtilisationVisits;
}

}  // namespace quorvelin
