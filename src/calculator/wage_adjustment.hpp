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

// Every amount the steps adjust is never negative. The labor half is the factor times the
// amount at eleven decimals, rounded to two: in 64 bits while that product stays below 2^64,
// in 128 bits beyond, which only an amount of over a million can reach.
template <std::int64_t L, std::int64_t H>
auto wage_adjust(Amount<2, L, H> amount, const ClaimWageIndex& wage_index) {
  static_assert(L >= 0, "wage adjustment of an amount that is never negative");
  using namespace amounts_detail;
  constexpr std::int64_t kLargestFactor = decltype(wage_index.labor_factor)::highest;
  constexpr std::int64_t kDivisor = 1'000'000'000;  // eleven decimals to two
  using Labor = Amount<2, 0, within_64_bits(rounded_quotient(Wide{kLargestFactor} * H, kDivisor))>;
  const auto nonlabor = round_to<2>(amount * wage_index.nonlabor_share);
  constexpr std::uint64_t kHalf = kDivisor / 2;
  constexpr Wide kLargestProduct = Wide{kLargestFactor} * H + kHalf;
  constexpr Wide kTwoTo64 = Wide{1} << 64;
  const auto factor = static_cast<std::uint64_t>(wage_index.labor_factor.units);
  const auto a = static_cast<std::uint64_t>(amount.units);
  if constexpr (kLargestProduct < kTwoTo64) {
    return WageAdjusted<Labor, decltype(nonlabor)>{
        Labor(static_cast<std::int64_t>((factor * a + kHalf) / kDivisor)), nonlabor};
  } else {
    // Amounts below this take the 64-bit product whatever the index.
    constexpr std::uint64_t kAmountLimit =
        static_cast<std::uint64_t>((kTwoTo64 - 1 - kHalf) / kLargestFactor);
    const std::uint64_t labor =
        a < kAmountLimit ? (factor * a + kHalf) / kDivisor
                         : static_cast<std::uint64_t>(
                               (static_cast<unsigned __int128>(factor) * a + kHalf) / kDivisor);
    return WageAdjusted<Labor, decltype(nonlabor)>{Labor(static_cast<std::int64_t>(labor)),
                                                   nonlabor};
  }
}

}  // namespace quorvelin
