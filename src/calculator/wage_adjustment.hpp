#pragma once
// Wage adjustment: the labor share of an amount scaled by the area's wage index, plus the
// non-labor share, each rounded to cents from the exact product.

#include <cstdint>

#include "records/amounts.hpp"
#include "records/period_rates.hpp"

namespace quorvelin {

// A wage index as its six-digit field of four decimals holds it.
using WageIndex = FieldAmount<6, 4>;

// The wage index of one claim, with its product with the period's labor share worked out once:
// every adjustment of the claim multiplies by it.
struct ClaimWageIndex {
  WageIndex index;
  decltype(WageIndex{} * WageShare{}) labor_factor;  // nine decimals
  WageShare nonlabor_share;
};

inline ClaimWageIndex claim_wage_index(WageIndex index, const PeriodRates& rates) {
  return {index, index * rates.labor_share, rates.nonlabor_share};
}

// The two halves of a wage adjustment, each rounded to cents.
template <typename Labor, typename Nonlabor>
struct WageAdjusted {
  Labor labor;
  Nonlabor nonlabor;
  auto total() const { return labor + nonlabor; }
};

// Every amount the steps adjust is never negative. The labor half is the claim's factor (nine
// decimals) times the amount, rounded to cents from the exact product.
template <std::int64_t L, std::int64_t H>
auto wage_adjust(Amount<2, L, H> amount, const ClaimWageIndex& wage_index) {
  static_assert(L >= 0, "wage adjustment of an amount that is never negative");
  const auto labor = product_rounded<2>(wage_index.labor_factor, amount);
  const auto nonlabor = round_to<2>(amount * wage_index.nonlabor_share);
  return WageAdjusted<decltype(labor), decltype(nonlabor)>{labor, nonlabor};
}

}  // namespace quorvelin
