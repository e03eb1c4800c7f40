#pragma once
// The edits a claim must pass before it is priced.

#include "records/claim_record.hpp"
#include "records/dates.hpp"

namespace quorvelin {

// Edits of the claim, given which of the two bill lists its type is on; false when one failed
// and set the return code.
inline bool passes_claim_edits(ClaimRecord& claim, bool initial_payment, bool final_claim) {
  if (compare_date(claim.hha_admit_date, claim.hha_serv_from_date) > 0) {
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
