#pragma once
// The columns the output formats add to a priced claim's own fields.

#include <string_view>

#include "driver/pricing_result.hpp"

namespace quorvelin {

// Columns beyond the claim's own fields: the status, the return-code message (or the
// not-priced message), the wage index used and the routed calculator.
inline constexpr std::string_view kPricingStatusColumn = "pricing_status";
inline constexpr std::string_view kReturnMessageColumn = "wk_return_message";
inline constexpr std::string_view kWageIndexColumn = "hold_cbsa_wageind";
inline constexpr std::string_view kCalculatorColumn = "calculator";

}  // namespace quorvelin
