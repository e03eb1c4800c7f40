/*
 * Checks a claim straight from its record fields, in a fixed order, and stops at the first edit
 * that fails, which leaves its return code in the claim.
 */
#include "calculator/pricing_call.hpp"
#include "records/bill_types.hpp"

namespace quorvelin {

// The order decides the code when several edits would fail: 40 comes before 85. Equal admission
// and from dates pass.
bool passes_claim_edits(ClaimRecord& claim) {
  if (claim.hha_admit_date.compare(claim.hha_serv_from_date) > 0) {
    claim.set_rtc("40");
    return false;
  }
  if (is_initial_payment_bill(claim.hha_tob) &&
      claim.hha_hrg_data[0].hha_hrg_input_code.is_blank()) {
    claim.set_rtc("70");
    return false;
  }
  const bool final_claim = is_final_claim_bill(claim.hha_tob);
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
