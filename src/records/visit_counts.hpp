#pragma once
// The visit counts of a claim's revenue lines, cleaned and totalled: a fact the driver works out
// once for its checks, its lookups and the calculator (records/claim_facts.hpp).

#include "records/claim_record.hpp"

namespace quorvelin {

// The revenue lines' visits as the claim is priced with them, after their cleaning.
struct VisitCounts {
  int therapy_visits = 0;
  int total_visits = 0;
  bool any_outlier_units = false;  // on any line, whether or not the line is costed
};

// Counts that are not all digits become zero (covered visits and outlier units), then the
// therapy visits (the first three lines: physical, occupational and speech therapy) and the
// total visits of all lines go to the output fields. Every count is digits afterwards.
VisitCounts clean_and_total_visits(ClaimRecord& claim);

// The therapy and total visits of `counts` to the output fields again.
void post_visit_totals(ClaimRecord& claim, const VisitCounts& counts);

}  // namespace quorvelin
