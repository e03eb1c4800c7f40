#pragma once
// One claim as it stands after the driver call, with what the output formats add to it.

#include <string_view>
#include <vector>

#include "calculator/pricing_trace.hpp"
#include "records/claim_fields.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

struct PricedClaim {
  const ClaimRecord& claim;
  const HoldCbsaRecord& hold_cbsa;  // the wage index used
  std::string_view calculator;      // routed module, empty when none was called
  const PricingTrace* trace;        // intermediate amounts of the 2017 calculator, or null
};

// Columns beyond the claim's own fields: the return-code message, the wage index used and
// the routed calculator.
inline constexpr std::string_view kReturnMessageColumn = "wk_return_message";
inline constexpr std::string_view kWageIndexColumn = "hold_cbsa_wageind";
inline constexpr std::string_view kCalculatorColumn = "calculator";

// The claim fields that the output formats carry: every input field, then every output field.
const std::vector<const ClaimField*>& output_fields();

// A field's characters as a format carries them: text without its trailing blanks, numbers
// with all their digit positions.
std::string_view carried_chars(const ClaimField& field, const ClaimRecord& claim);

}  // namespace quorvelin
