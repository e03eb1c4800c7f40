#pragma once
// What the driver works out of a claim once, for its checks, its lookups and the calculator:
// the kind of bill, the keys of its dates, the rural test of its area and its cleaned visits.

#include <optional>

#include "records/bill_types.hpp"
#include "records/claim_record.hpp"
#include "records/dates.hpp"
#include "records/rural_areas.hpp"
#include "records/visit_counts.hpp"

namespace quorvelin {

struct ClaimFacts {
  BillKind kind = BillKind::kNeither;
  DateKey from_date = 0;
  DateKey through_date = 0;
  DateKey admit_date = 0;
  bool rural = false;
  // The cleaned counts, once the driver's checks have cleaned them (its step 7); a claim
  // priced without the driver has none, and the calculator cleans its counts itself.
  std::optional<VisitCounts> visits;
};

// The facts a claim's fields give as they stand: all but the visits.
inline ClaimFacts claim_facts(const ClaimRecord& claim) {
  return {bill_kind(claim.hha_tob),
          date_order_key(claim.hha_serv_from_date),
          date_order_key(claim.hha_serv_thru_date),
          date_order_key(claim.hha_admit_date),
          is_rural_area(claim.hha_cbsa),
          std::nullopt};
}

}  // namespace quorvelin
