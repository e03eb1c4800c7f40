/*
 * Prices one claim and gathers what an output format writes beside it: the driver's outcome, the
 * claim with its pricing columns, and a message. Whether the claim counts as priced, rejected or
 * not priced is worked out from that result afterwards.
 */
#include "formats/priced_claim.hpp"

#include "driver/not_priced_message.hpp"
#include "records/messages.hpp"

namespace quorvelin {

// Codes 0 to 9 pay, and so do 11 and 14; 10, 12, 13 and 15 upward do not, nor does a code that is
// not numeric.
bool return_code_pays(const Unsigned<2>& rtc) {
  if (!rtc.numeric()) return false;
  const long long code = rtc.whole();
  return code < 10 || code == 11 || code == 14;
}

// The missing calculator is tested first, so the return code decides only for a claim that a
// calculator took.
PricingStatus pricing_status(const PricedClaim& priced) {
  if (priced.calculator_missing) return PricingStatus::kNotPriced;
  return return_code_pays(priced.claim.rtc()) ? PricingStatus::kPriced : PricingStatus::kRejected;
}

ClaimFilePricing price_for_claim_file(Pricer& pricer, ClaimRecord& claim, PricingTrace* trace,
                                      bool digits, std::string& message) {
  const DriverOutcome outcome = pricer.price(claim, trace);
  // Only a calculator of the program fills the trace; a claim of an older-period module is
  // written without.
  const PricingTrace* kept = outcome.in_process ? trace : nullptr;
  std::string_view text;
  if (outcome.calculator_missing) {
    // `text` is only a view, so the words live in the caller's string; changing `message` changes
    // what the view shows.
    message = not_priced_message(outcome);
    text = message;
  } else {
    text = return_code_text(claim.rtc());
  }
  return {outcome,
          PricedClaim{claim, pricer.hold_cbsa(), outcome.calculator, kept,
                      outcome.calculator_missing, digits},
          text};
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
