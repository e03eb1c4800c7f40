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

// Scales of the fields an adjustment reads: the wage index has four decimals, every amount two,
// the shares five. Other scales take the exact path.
inline constexpr int kWageIndexScale = 4;
inline constexpr int kAmountScale = 2;
static_assert(kLaborShare.scale() == 5 && kNonlaborShare.scale() == 5);

// units / Divisor rounded half away from zero; false when the rounding addend would overflow.
// The divisor is a constant, so the compiler multiplies by its reciprocal.
template <std::int64_t Divisor>
inline bool round_half_away(std::int64_t units, std::int64_t& rounded) {
  if (units == INT64_MIN) return false;  // its magnitude has no 64-bit value
  const std::int64_t magnitude = units < 0 ? -units : units;
  std::int64_t sum;
  if (__builtin_add_overflow(magnitude, Divisor / 2, &sum)) return false;
  rounded = units < 0 ? -(sum / Divisor) : sum / Divisor;
  return true;
}

// Labor and non-labor cents of an amount in cents at a wage index of four decimals; false where
// a product or a rounding would not fit.
inline bool wage_adjust_cents(FixedAmount<kAmountScale> amount,
                              FixedAmount<kWageIndexScale> wage_index,
                              FixedAmount<kAmountScale>& labor,
                              FixedAmount<kAmountScale>& nonlabor) {
  const std::int64_t a = amount.units;
  const std::int64_t w = wage_index.units;
  std::int64_t labor_units;     // 4 + 5 + 2 decimals
  std::int64_t nonlabor_units;  // 2 + 5 decimals
  if (__builtin_mul_overflow(w, static_cast<std::int64_t>(kLaborShare.units()), &labor_units) ||
      __builtin_mul_overflow(labor_units, a, &labor_units) ||
      __builtin_mul_overflow(a, static_cast<std::int64_t>(kNonlaborShare.units()), &nonlabor_units))
    return false;
  return round_half_away<1'000'000'000>(labor_units, labor.units) &&
         round_half_away<100'000>(nonlabor_units, nonlabor.units);
}

// The same for Decimal values; false also where a scale differs or a value is beyond 64 bits.
inline bool wage_adjust_cents(Decimal amount, Decimal wage_index, std::int64_t& labor,
                              std::int64_t& nonlabor) {
  FixedAmount<kAmountScale> a;
  FixedAmount<kWageIndexScale> w;
  if (!to_fixed(amount, a) || !to_fixed(wage_index, w)) return false;
  FixedAmount<kAmountScale> l;
  FixedAmount<kAmountScale> n;
  if (!wage_adjust_cents(a, w, l, n)) return false;
  labor = l.units;
  nonlabor = n.units;
  return true;
}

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

// The same result as wage_adjust_exact.
inline WageAdjusted wage_adjust(Decimal amount, Decimal wage_index) {
  std::int64_t labor;
  std::int64_t nonlabor;
  if (wage_adjustment_detail::wage_adjust_cents(amount, wage_index, labor, nonlabor))
    return {Decimal(labor, 2), Decimal(nonlabor, 2)};
  return wage_adjust_exact(amount, wage_index);
}

}  // namespace quorvelin
