#include "calculator/wage_adjustment.hpp"

#include "calculator/pricing_call.hpp"

namespace quorvelin {

WageAdjusted wage_adjust_exact(Decimal amount, Decimal wage_index) {
  // The three-factor product is exact before its one rounding.
  return {(wage_index * kLaborShare * amount).round(2), (amount * kNonlaborShare).round(2)};
}

Decimal wage_adjust_into_work(PricingCall& call, Decimal amount) {
  WageAdjusted adjusted = wage_adjust(amount, call.wage_index);
  call.wk.wk_labor_amt = adjusted.labor;
  call.wk.wk_nonlabor_amt = adjusted.nonlabor;
  return call.wk.wk_labor_amt.value() + call.wk.wk_nonlabor_amt.value();
}

}  // namespace quorvelin
