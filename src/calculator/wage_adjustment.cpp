/*
 * Splits an amount into labor and non-labor halves, the wage index scaling only the labor half;
 * the cents form wraps the decimal one.
 */
#include "calculator/wage_adjustment.hpp"

namespace quorvelin {

WageAdjusted wage_adjust_exact(Decimal amount, Decimal wage_index) {
  // The three-factor product is exact before its one rounding.
  return {(wage_index * kLaborShare * amount).round(2), (amount * kNonlaborShare).round(2)};
}

WageAdjustedCents wage_adjust_exact_cents(
    FixedAmount<2> amount, FixedAmount<wage_adjustment_detail::kWageIndexScale> wage_index) {
  const WageAdjusted exact = wage_adjust_exact(amount.decimal(), wage_index.decimal());
  // Units count as cents here because both halves were rounded to two decimals.
  return {{static_cast<std::int64_t>(exact.labor.units())},
          {static_cast<std::int64_t>(exact.nonlabor.units())}};
}

}  // namespace quorvelin
