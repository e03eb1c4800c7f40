#pragma once
// One claim as it stands after the driver call, with what the output formats add to it.

#include <string_view>

#include "calculator/pricing_trace.hpp"
#include "records/claim_fields.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

struct PricedClaim {
  const ClaimRecord& claim;
  const HoldCbsaRecord& hold_cbsa;  // the wage index used
  std::string_view calculator;      // routed module, empty when none was called
  const PricingTrace* trace;        // intermediate amounts of the 2017 calculator, or null
  bool calculator_missing = false;  // the routed calculator could not be called
  bool digits = false;              // numbers written as the record's digit strings
};

// What became of a claim: a calculator priced it, its return code refuses it, or its
// calculator could not be called (the claim then keeps the state it had before the call).
enum class PricingStatus { kPriced, kRejected, kNotPriced };

PricingStatus pricing_status(const PricedClaim& priced);
std::string_view pricing_status_name(PricingStatus status);
// Return codes 00 to 09, 11 and 14 pay the claim; every other code refuses it.
bool return_code_pays(const Unsigned<2>& rtc);

// Columns beyond the claim's own fields: the status, the return-code message (or the
// not-priced message), the wage index used and the routed calculator.
inline constexpr std::string_view kPricingStatusColumn = "pricing_status";
inline constexpr std::string_view kReturnMessageColumn = "wk_return_message";
inline constexpr std::string_view kWageIndexColumn = "hold_cbsa_wageind";
inline constexpr std::string_view kCalculatorColumn = "calculator";

}  // namespace quorvelin
