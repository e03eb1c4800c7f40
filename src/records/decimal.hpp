#pragma once
// Exact fixed-point amounts for pricing. A value is an integer count of units of 10^-scale.
// Products keep every decimal; rounding happens only where pricing says ROUND.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvelin {

namespace decimal_detail {
__extension__ using Units = __int128;
constexpr std::array<Units, 39> powers_of_ten() {
  std::array<Units, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}
inline constexpr std::array<Units, 39> kPowersOfTen = powers_of_ten();
}  // namespace decimal_detail

class Decimal {
 public:
  using Units = decimal_detail::Units;
  static constexpr int kMaxScale = 30;

  constexpr Decimal() = default;
  constexpr Decimal(Units units, int scale) : units_(units), scale_(scale) {}
  // Whole number, scale 0.
  static constexpr Decimal of(long long whole) { return Decimal(whole, 0); }
  // Parses "2989.97", "-1.235", "0.78535" at compile time or run time; digits only.
  static constexpr Decimal parse(std::string_view text) {
    Units units = 0;
    int scale = 0;
    bool negative = false;
    bool after_point = false;
    for (char c : text) {
      if (c == '-') {
        negative = true;
      } else if (c == '.') {
        after_point = true;
      } else {
        units = units * 10 + (c - '0');
        if (after_point) ++scale;
      }
    }
    return Decimal(negative ? -units : units, scale);
  }

  constexpr Units units() const { return units_; }
  constexpr int scale() const { return scale_; }
  constexpr bool is_zero() const { return units_ == 0; }
  constexpr bool is_negative() const { return units_ < 0; }
  constexpr bool is_positive() const { return units_ > 0; }

  // The same value with more decimals (exact).
  constexpr Decimal rescaled_up(int scale) const {
    if (scale <= scale_) return *this;
    return Decimal(units_ * pow10(scale - scale_), scale);
  }
  // 10^n for n from 0 to 38 (1 below, 10^38 above).
  static constexpr Units pow10(int n) {
    return decimal_detail::kPowersOfTen[n < 0 ? 0 : (n > 38 ? 38 : n)];
  }
  // Quotient and remainder of magnitudes (m >= 0, d > 0), in 64 bits where both fit.
  static constexpr Units quotient(Units m, Units d) {
    if (m <= kMax64 && d <= kMax64)
      return static_cast<std::uint64_t>(m) / static_cast<std::uint64_t>(d);
    return m / d;
  }
  static constexpr Units remainder(Units m, Units d) {
    if (m < d) return m;  // a work field's value mostly fits its digits: nothing to divide
    if (m <= kMax64 && d <= kMax64)
      return static_cast<std::uint64_t>(m) % static_cast<std::uint64_t>(d);
    return m % d;
  }
  // Half away from zero to `places` decimals.
  constexpr Decimal round(int places) const { return reduce(places, true); }
  // Further decimals dropped without adding.
  constexpr Decimal truncate(int places) const { return reduce(places, false); }
  constexpr Decimal abs() const { return Decimal(units_ < 0 ? -units_ : units_, scale_); }

  friend constexpr Decimal operator+(Decimal a, Decimal b) {
    int s = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
    return Decimal(a.rescaled_up(s).units_ + b.rescaled_up(s).units_, s);
  }
  friend constexpr Decimal operator-(Decimal a, Decimal b) {
    int s = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
    return Decimal(a.rescaled_up(s).units_ - b.rescaled_up(s).units_, s);
  }
  friend constexpr Decimal operator-(Decimal a) { return Decimal(-a.units_, a.scale_); }
  friend constexpr Decimal operator*(Decimal a, Decimal b) {
    return Decimal(a.units_ * b.units_, a.scale_ + b.scale_);
  }
  friend constexpr bool operator==(Decimal a, Decimal b) { return (a <=> b) == 0; }
  friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) {
    int s = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
    Units x = a.rescaled_up(s).units_;
    Units y = b.rescaled_up(s).units_;
    return x < y ? std::strong_ordering::less
                 : (x > y ? std::strong_ordering::greater : std::strong_ordering::equal);
  }

  // a / b rounded half away from zero to `places` decimals. b must not be zero.
  friend Decimal divide_round(Decimal a, Decimal b, int places);

  // "-1234.56": the value with exactly scale() decimals.
  std::string to_string() const;
  // The value with exactly `places` decimals after truncating or padding.
  std::string to_string(int places) const;

 private:
  constexpr Decimal reduce(int places, bool half_up) const {
    if (places >= scale_) return rescaled_up(places);
    Units divisor = pow10(scale_ - places);
    Units magnitude = units_ < 0 ? -units_ : units_;
    if (half_up) magnitude += divisor / 2;
    magnitude = quotient(magnitude, divisor);
    return Decimal(units_ < 0 ? -magnitude : magnitude, places);
  }

  static constexpr Units kMax64 = static_cast<Units>(UINT64_MAX);

  Units units_ = 0;
  int scale_ = 0;
};

}  // namespace quorvelin
