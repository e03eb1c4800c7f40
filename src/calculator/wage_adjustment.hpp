#pragma once
// Wage adjustment: the labor share of an amount scaled by the area's wage index, plus the
// non-labor share, each rounded to cents. Every pricing path adjusts several amounts per claim,
// so the common case is inline and in 64-bit integers; the exact 128-bit path stays the
// reference and takes every case the 64-bit one cannot hold.

#include <cstdint>

#include "calculator/fixed_amount.hpp"
#include "records/decimal.hpp"

namespace quorvelin {

// The two halves of a wage adjustment, each rounded to cents.
struct WageAdjusted {
  Decimal labor;
  Decimal nonlabor;
  Decimal total() const { return labor + nonlabor; }
};

inline constexpr Decimal kLaborShare = Decimal::parse("0.78535");
inline constexpr Decimal kNonlaborShare = Decimal::parse("0.21465");

// Always in exact 128-bit arithmetic.
WageAdjusted wage_adjust_exact(Decimal amount, Decimal wage_index);

namespace wage_adjustment_detail {

// Scales of the fields an adjustment reads: the wage index has four decimals, the shares five
// (every amount two).
inline constexpr int kWageIndexScale = 4;
static_assert(kLaborShare.scale() == 5 && kNonlaborShare.scale() == 5);

}  // namespace wage_adjustment_detail

// The two halves in cents, for the steps that work in 64-bit amounts.
struct WageAdjustedCents {
  FixedAmount<2> labor;
  FixedAmount<2> nonlabor;
  // Each half is below 10^17 cents (see wage_adjust_exact_cents), so the sum fits.
  FixedAmount<2> total() const { return {labor.units + nonlabor.units}; }
};

// The exact path for an amount of at most eleven digits in cents: with a wage index below 100,
// each half is below 10^17 cents and fits 64 bits.
WageAdjustedCents wage_adjust_exact_cents(
    FixedAmount<2> amount, FixedAmount<wage_adjustment_detail::kWageIndexScale> wage_index);

// The same result as wage_adjust_exact for such an amount. Every amount the steps adjust and
// every wage index is at least zero: rounding then needs no sign, and a product below 2^63
// plus half a divisor stays below 2^64.
inline WageAdjustedCents wage_adjust(
    FixedAmount<2> amount, FixedAmount<wage_adjustment_detail::kWageIndexScale> wage_index) {
  constexpr auto kLaborUnits = static_cast<std::int64_t>(kLaborShare.units());
  constexpr auto kNonlaborUnits = static_cast<std::int64_t>(kNonlaborShare.units());
  std::int64_t labor;     // 4 + 5 + 2 decimals
  std::int64_t nonlabor;  // 5 + 2 decimals
  if (amount.units >= 0 && wage_index.units >= 0 &&
      !__builtin_mul_overflow(wage_index.units, kLaborUnits, &labor) &&
      !__builtin_mul_overflow(labor, amount.units, &labor) &&
      !__builtin_mul_overflow(amount.units, kNonlaborUnits, &nonlabor)) {
    constexpr std::uint64_t kLaborDivisor = 1'000'000'000;
    constexpr std::uint64_t kNonlaborDivisor = 100'000;
    return {{static_cast<std::int64_t>((static_cast<std::uint64_t>(labor) + kLaborDivisor / 2) /
                                       kLaborDivisor)},
            {static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(nonlabor) + kNonlaborDivisor / 2) / kNonlaborDivisor)}};
  }
  return wage_adjust_exact_cents(amount, wage_index);
}

// The wage index of one claim, with what every adjustment of the claim shares worked out once.
// An index up to 1,666,665 units (its six-digit field read with each character at most 15)
// times the labor share is at most 130,891,535,775; times an amount below 10^8 cents, plus half
// the divisor, that stays below 1.31 x 10^19 < 2^64. Such amounts need no test of sign or
// overflow; any other index sends every amount to the checked path.
struct ClaimWageIndex {
  FixedAmount<wage_adjustment_detail::kWageIndexScale> index;
  std::uint64_t labor_factor = 0;            // index x labor share, nine decimals
  std::uint64_t unchecked_amount_limit = 0;  // cents below this take the unchecked path
};

inline ClaimWageIndex claim_wage_index(FixedAmount<wage_adjustment_detail::kWageIndexScale> index) {
  constexpr std::uint64_t kMaxIndexUnits = 1'666'665;
  constexpr std::uint64_t kAmountLimit = 100'000'000;
  const auto units = static_cast<std::uint64_t>(index.units);  // a negative index is huge
  const bool bounded = units <= kMaxIndexUnits;
  return {index, bounded ? units * static_cast<std::uint64_t>(kLaborShare.units()) : 0,
          bounded ? kAmountLimit : 0};
}

// The same result as wage_adjust_exact.
inline WageAdjustedCents wage_adjust(FixedAmount<2> amount, const ClaimWageIndex& wage_index) {
  const auto a = static_cast<std::uint64_t>(amount.units);  // a negative amount is huge
  if (a < wage_index.unchecked_amount_limit) {
    constexpr std::uint64_t kLaborDivisor = 1'000'000'000;
    constexpr std::uint64_t kNonlaborDivisor = 100'000;
    constexpr auto kNonlaborUnits = static_cast<std::uint64_t>(kNonlaborShare.units());
    return {{static_cast<std::int64_t>((wage_index.labor_factor * a + kLaborDivisor / 2) /
                                       kLaborDivisor)},
            {static_cast<std::int64_t>((a * kNonlaborUnits + kNonlaborDivisor / 2) /
                                       kNonlaborDivisor)}};
  }
  return wage_adjust(amount, wage_index.index);
}

}  // namespace quorvelin
