/*
 * Sorts a claim, after the driver call, into priced, rejected or not priced by its return code,
 * and names that outcome.
 */
#include "batch/priced_claim.hpp"

namespace quorvelin {

bool return_code_pays(const Unsigned<2>& rtc) {
  // A code that is not numeric pays nothing, and is never read as a number.
  if (!rtc.numeric()) return false;
  const long long code = rtc.whole();
  return code < 10 || code == 11 || code == 14;
}

PricingStatus pricing_status(const PricedClaim& priced) {
  // Tested first, because the claim still has its state from before the call.
  if (priced.calculator_missing) return PricingStatus::kNotPriced;
  return return_code_pays(priced.claim.rtc()) ? PricingStatus::kPriced : PricingStatus::kRejected;
}

std::string_view pricing_status_name(PricingStatus status) {
  switch (status) {
    case PricingStatus::kPriced:
      return "priced";
    case PricingStatus::kRejected:
      return "rejected";
    case PricingStatus::kNotPriced:
      break;
  }
  return "not_priced";
}

}  // namespace quorvelin
