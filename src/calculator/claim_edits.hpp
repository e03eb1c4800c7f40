#pragma once
// The edits a claim must pass before it is priced.

#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"

namespace quorvelin {

// Edits of the claim; false when one failed and set the return code. The calculator edits the
// claim itself, as a module its callers may reach without the driver: the driver's checks
// already stop a claim of "40", "70" and "85", so through the driver only "15" is met here.
inline bool passes_claim_edits(ClaimRecord& claim, const ClaimFacts& facts) {
  const bool initial_payment = facts.kind == BillKind::kInitialPayment;
  const bool final_claim = facts.kind == BillKind::kFinalClaim;
  if (facts.admit_date > facts.from_date) {
    claim.set_rtc("40");
    return false;
  }
  if (initial_payment && claim.hha_hrg_data[0].hha_hrg_input_code.is_blank()) {
    claim.set_rtc("70");
    return false;
  }
  if (final_claim && claim.hha_revenue_data[0].hha_revenue_code.is_blank()) {
    claim.set_rtc("85");
    return false;
  }
  // A partial episode of several entries divides by its days later on.
  if (final_claim && !claim.hha_hrg_data[1].hha_hrg_input_code.is_blank() &&
      claim.hha_pep_indicator.equals("Y") &&
      (!claim.hha_pep_days.numeric() || claim.hha_pep_days.whole() == 0)) {
    claim.set_rtc("15");
    return false;
  }
  return true;
}

}  // namespace quorvelin
