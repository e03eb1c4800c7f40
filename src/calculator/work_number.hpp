#pragma once
// A signed work field of the calculator: Digits digit positions, Scale of them after the point.
// Assigning to it keeps the field's own digits, as storing into a work field of that picture
// does: decimals beyond the scale and integer digits beyond the width are dropped, the sign is
// kept.

#include <cstdint>

#include "calculator/fixed_amount.hpp"
#include "records/decimal.hpp"

namespace quorvelin {

// x cut to `digits` positions with `scale` decimals, sign kept.
constexpr Decimal fit_work_field(Decimal x, int digits, int scale) {
  Decimal cut = x.truncate(scale);
  Decimal::Units limit = Decimal::pow10(digits);
  Decimal::Units units = cut.units();
  Decimal::Units magnitude = Decimal::remainder(units < 0 ? -units : units, limit);
  return Decimal(units < 0 ? -magnitude : magnitude, scale);
}

// The exact form: takes any Decimal value.
template <int Digits, int Scale = 0>
class WorkNumber {
 public:
  static_assert(Digits >= 1 && Digits <= 30 && Scale <= Digits);

  constexpr WorkNumber() : value_(0, Scale) {}
  constexpr WorkNumber(Decimal x) : value_(fit_work_field(x, Digits, Scale)) {}
  constexpr WorkNumber& operator=(Decimal x) {
    value_ = fit_work_field(x, Digits, Scale);
    return *this;
  }
  constexpr Decimal value() const { return value_; }
  constexpr operator Decimal() const { return value_; }

 private:
  Decimal value_;
};

// The same field in 64 bits, for values that already carry its Scale decimals: the steps
// work their amounts at known scales, and keeping the digits is then one compare in the common
// case. Every work field has at most eighteen digits, so its value always fits.
template <int Digits, int Scale = 2>
class WorkAmount {
 public:
  static_assert(Digits >= 1 && Digits <= 18 && Scale <= Digits);

  constexpr WorkAmount() = default;
  constexpr WorkAmount(FixedAmount<Scale> x) : value_(fit_digits<Digits>(x)) {}
  // A value the caller has shown to fit the field's digits: kept without a test.
  static constexpr WorkAmount fitting(FixedAmount<Scale> x) {
    WorkAmount w;
    w.value_ = x;
    return w;
  }
  constexpr FixedAmount<Scale> amount() const { return value_; }
  constexpr std::int64_t units() const { return value_.units; }
  constexpr Decimal decimal() const { return value_.decimal(); }

 private:
  FixedAmount<Scale> value_;
};

}  // namespace quorvelin
