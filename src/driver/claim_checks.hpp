#pragma once
// The driver's checks of a claim before any lookup: bill type, dates, visit counts, and the
// presence of the case-mix and revenue codes.

#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"

namespace quorvelin {

// Runs the checks in order and stops at the first that fails, leaving its return code ("10",
// "40", "75", "70" or "85") in the claim. Once the bill type and dates have passed, the visit
// counts are cleaned and totalled into the claim and `facts`. Returns whether every check passed.
bool check_claim(ClaimRecord& claim, ClaimFacts& facts);

// The same, with the facts of the claim's fields.
bool check_claim(ClaimRecord& claim);

}  // namespace quorvelin
