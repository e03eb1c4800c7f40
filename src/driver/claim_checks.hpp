#pragma once
// The driver's checks of a claim before any lookup: bill type, dates, visit counts, and the
// presence of the case-mix and revenue codes.

#include "records/bill_types.hpp"
#include "records/claim_record.hpp"

namespace quorvelin {

// Runs the checks in order and stops at the first that fails, leaving its return code ("10",
// "40", "75", "70" or "85") in the claim. The visit counts are cleaned and totalled once the
// bill type and dates have passed. Returns whether every check passed.
bool check_claim(ClaimRecord& claim);

// The same, for a claim whose type of bill is of `kind`.
bool check_claim(ClaimRecord& claim, BillKind kind);

}  // namespace quorvelin
