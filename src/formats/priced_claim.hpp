#pragma once
// One claim as it stands after the driver call, with what the output formats add to it.

#include <string>
#include <string_view>

#include "calculator/pricing_trace.hpp"
#include "driver/pricer.hpp"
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

// A claim priced for a claim file: the driver's outcome, the claim as the formats write it,
// and the message beside it (the not-priced text when its calculator could not be called,
// otherwise its return code's).
struct ClaimFilePricing {
  DriverOutcome outcome;
  PricedClaim priced;
  std::string_view message;
};

// Prices `claim`, filling `trace` when one is given; the claim carries the trace only when the
// 2017 calculator made it. A not-priced text is kept in `message`, which must outlive the
// result.
ClaimFilePricing price_for_claim_file(Pricer& pricer, ClaimRecord& claim, PricingTrace* trace,
                                      bool digits, std::string& message);

// Columns beyond the claim's own fields: the status, the return-code message (or the
// not-priced message), the wage index used and the routed calculator.
inline constexpr std::string_view kPricingStatusColumn = "pricing_status";
inline constexpr std::string_view kReturnMessageColumn = "wk_return_message";
inline constexpr std::string_view kWageIndexColumn = "hold_cbsa_wageind";
inline constexpr std::string_view kCalculatorColumn = "calculator";

}  // namespace quorvelin
