#pragma once
// An amount of a work field in 64 bits with its scale fixed at compile time: units of
// 10^-Scale. The calculator's lines are costed many times per claim; in this form a product
// is one machine multiplication and keeping a field's digits one division by a constant. Every
// operation that could overflow says so, and the caller then takes the exact `Decimal` path.

#include <cstdint>

#include "records/decimal.hpp"

namespace quorvelin {

template <int Scale>
struct FixedAmount {
  static_assert(Scale >= 0 && Scale <= 18);
  std::int64_t units = 0;

  constexpr Decimal decimal() const { return Decimal(units, Scale); }
};

namespace fixed_amount_detail {

// 10^n as a 64-bit constant (n from 0 to 18).
constexpr std::uint64_t power_of_ten(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The magnitude of any 64-bit value, the most negative one included.
constexpr std::uint64_t magnitude(std::int64_t x) {
  const auto u = static_cast<std::uint64_t>(x);
  return x < 0 ? 0 - u : u;
}

}  // namespace fixed_amount_detail

// x kept to the Digits positions of a work field of the same scale, sign kept: what assigning
// to WorkNumber<Digits, Scale> does to a value that already has Scale decimals.
template <int Digits, int Scale>
constexpr FixedAmount<Scale> fit_digits(FixedAmount<Scale> x) {
  static_assert(Digits >= 1 && Digits <= 18 && Scale <= Digits);
  constexpr std::uint64_t kLimit = fixed_amount_detail::power_of_ten(Digits);
  const std::uint64_t magnitude = fixed_amount_detail::magnitude(x.units);
  if (magnitude < kLimit) return x;  // a work field's value mostly fits its digits
  // Below 10^18, so it fits a signed 64-bit value whatever its sign.
  const auto kept = static_cast<std::int64_t>(magnitude % kLimit);
  return {x.units < 0 ? -kept : kept};
}

// x rounded half away from zero to ToScale decimals. Always exact: the magnitude of any 64-bit
// value plus half of a divisor below 10^18 stays below 2^64, and the quotient is at most a
// tenth of 2^63.
template <int ToScale, int Scale>
constexpr FixedAmount<ToScale> round_to(FixedAmount<Scale> x) {
  static_assert(ToScale >= 0 && ToScale < Scale);
  constexpr std::uint64_t kDivisor = fixed_amount_detail::power_of_ten(Scale - ToScale);
  const std::uint64_t magnitude = fixed_amount_detail::magnitude(x.units);
  const auto rounded = static_cast<std::int64_t>((magnitude + kDivisor / 2) / kDivisor);
  return {x.units < 0 ? -rounded : rounded};
}

// A published figure as a constant amount: `as_fixed<2>(Decimal::parse("2989.97"))`. Only
// for constants, where a figure with more decimals fails to compile.
template <int Scale>
consteval FixedAmount<Scale> as_fixed(Decimal x) {
  if (x.scale() > Scale) throw "a constant with more decimals than its amount";
  return {static_cast<std::int64_t>(x.rescaled_up(Scale).units())};
}

}  // namespace quorvelin
