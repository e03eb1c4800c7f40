#include "driver/pricing_result.hpp"

#include "driver/not_priced_message.hpp"
#include "records/messages.hpp"

namespace quorvelin {

PricingResult pricing_result_of(const ClaimRecord& claim, const HoldCbsaRecord& wage_index_row,
                                const PricingTrace* trace, const DriverOutcome& outcome,
                                std::string& not_priced_text, const FieldProblems& problems) {
  PricingResult result;
  result.claim = &claim;
  result.wage_index_row = &wage_index_row;
  result.calculator = outcome.calculator;
  result.problems = &problems;
  if (outcome.calculator_missing) {
    // The record still holds what it had before the call: nothing in it is this claim's price.
    not_priced_text = not_priced_message(outcome);
    result.status = PricingStatus::kNotPriced;
    result.message = not_priced_text;
    result.failure = outcome.failure;
    return result;
  }
  result.status = return_code_status(claim.rtc());
  result.message = return_code_text(claim.rtc());
  // Only a calculator of the program fills the trace; an older-period module's claim has none.
  if (outcome.in_process) result.trace = trace;
  return result;
}

}  // namespace quorvelin
