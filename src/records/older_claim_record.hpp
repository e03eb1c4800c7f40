#pragma once
// The claim record layout that the calculators of earlier periods take (569 bytes): the same
// record without the outlier units of the revenue lines, ending at the agency payment total.

#include <cstddef>

#include "records/claim_record.hpp"

namespace quorvelin {

struct OlderRevenueLine {
  Text<4> wk_revenue_code;
  Unsigned<3> wk_revenue_qty_cov_visits;
  Unsigned<8> wk_revenue_earliest_date;
  Unsigned<9, 2> wk_revenue_doll_rate;
  Unsigned<9, 2> wk_revenue_cost;
  Unsigned<9, 2> wk_revenue_add_on_visit_amt;
};

struct OlderClaimRecord {
  // Claim bytes from the reserved id through the six case-mix entries, unchanged.
  char claim_head[offsetof(ClaimRecord, hha_revenue_data)];
  OlderRevenueLine wk_revenue_data[kRevenueLines];
  // Claim bytes from the output block through the agency payment total.
  char claim_tail[offsetof(ClaimRecord, filler_599) - offsetof(ClaimRecord, hha_outputs)];
};

static_assert(sizeof(OlderRevenueLine) == 42);
static_assert(sizeof(OlderClaimRecord) == 569);
static_assert(offsetof(OlderClaimRecord, claim_tail) == 502);

}  // namespace quorvelin
