#pragma once
// The calculator's arithmetic written plainly in exact decimals, as the tests' reference: a work
// field that keeps its digits, and the wage adjustment.

#include "calculator/rules_2017.hpp"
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

// A signed work field: Digits digit positions, Scale of them after the point. Assigning to it
// keeps the field's own digits: decimals beyond the scale and integer digits beyond the width
// are dropped, the sign is kept.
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

// The two halves of a wage adjustment, each rounded to cents from the exact product.
struct ExactWageAdjusted {
  Decimal labor;
  Decimal nonlabor;
  Decimal total() const { return labor + nonlabor; }
};

inline ExactWageAdjusted wage_adjust_exact(Decimal amount, Decimal wage_index,
                                           const PeriodRates& rates = kRates2017) {
  const Decimal labor_share = rates.labor_share.decimal();
  const Decimal nonlabor_share = rates.nonlabor_share.decimal();
  return {(wage_index * labor_share * amount).round(2), (amount * nonlabor_share).round(2)};
}

}  // namespace quorvelin
