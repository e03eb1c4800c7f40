#pragma once
// The calculator's amounts: 64-bit units of 10^-Scale whose scale and bounds are part of their
// type. A product of scales A and B has scale A + B, and its bounds are the products of the
// bounds; a sum adds them. Every bound is worked out when the program is compiled, and one that
// would leave 64 bits does not compile, so no step proves its bounds by hand and no product is
// tested for overflow at run time. Quotients and roundings are named calls (`divide_round<To>`,
// `round_to<To>`), half away from zero, exactly as the 128-bit `Decimal` rounds; a work field
// keeps its digits (`keep_digits<D>`), with no test where the bounds show the value fits.

#include <cstddef>
#include <cstdint>

#include "records/decimal.hpp"
#include "records/field_types.hpp"

namespace quorvelin {

namespace amounts_detail {

__extension__ using Wide = __int128;

consteval std::int64_t within_64_bits(Wide x) {
  if (x > INT64_MAX || x < INT64_MIN) throw "an amount's bound leaves 64 bits";
  return static_cast<std::int64_t>(x);
}

constexpr std::int64_t power_of_ten(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

constexpr Wide smallest(Wide a, Wide b) {
  return a < b ? a : b;
}
constexpr Wide largest(Wide a, Wide b) {
  return a < b ? b : a;
}
constexpr Wide magnitude_of(Wide x) {
  return x < 0 ? -x : x;
}

// Half away from zero, as `Decimal::round` does.
constexpr Wide rounded_quotient(Wide x, Wide divisor) {
  const Wide m = (magnitude_of(x) + divisor / 2) / divisor;
  return x < 0 ? -m : m;
}

// The magnitude of any 64-bit value, the most negative one included.
constexpr std::uint64_t magnitude(std::int64_t x) {
  const auto u = static_cast<std::uint64_t>(x);
  return x < 0 ? 0 - u : u;
}

}  // namespace amounts_detail

// An amount of Scale decimals whose units lie from Lo to Hi.
template <int Scale, std::int64_t Lo, std::int64_t Hi>
struct Amount {
  static_assert(Scale >= 0 && Scale <= 18 && Lo <= Hi);
  static constexpr int scale = Scale;
  static constexpr std::int64_t lowest = Lo;
  static constexpr std::int64_t highest = Hi;
  std::int64_t units = 0;

  constexpr Amount() = default;
  constexpr explicit Amount(std::int64_t u) : units(u) {}
  // An amount of narrower bounds is one of these as it stands.
  template <std::int64_t L, std::int64_t H>
  requires(L >= Lo && H <= Hi && (L != Lo || H != Hi)) constexpr Amount(Amount<Scale, L, H> x)
      : units(x.units) {}

  constexpr Decimal decimal() const { return Decimal(units, Scale); }
};

// Amounts that are never negative and below 10^Digits: what a work field of Digits digits holds
// when the steps put only such amounts in it.
template <int Digits, int Scale = 2>
using Unsigned64 = Amount<Scale, 0, amounts_detail::power_of_ten(Digits) - 1>;

// Amounts of a signed work field of Digits digits.
template <int Digits, int Scale = 2>
using Signed64 = Amount<Scale, 1 - amounts_detail::power_of_ten(Digits),
                        amounts_detail::power_of_ten(Digits) - 1>;

template <int S1, std::int64_t L1, std::int64_t H1, int S2, std::int64_t L2, std::int64_t H2>
constexpr auto operator*(Amount<S1, L1, H1> a, Amount<S2, L2, H2> b) {
  using namespace amounts_detail;
  constexpr Wide p1 = Wide{L1} * L2, p2 = Wide{L1} * H2, p3 = Wide{H1} * L2, p4 = Wide{H1} * H2;
  using Product = Amount<S1 + S2, within_64_bits(smallest(smallest(p1, p2), smallest(p3, p4))),
                         within_64_bits(largest(largest(p1, p2), largest(p3, p4)))>;
  return Product(a.units * b.units);
}

template <int S, std::int64_t L1, std::int64_t H1, std::int64_t L2, std::int64_t H2>
constexpr auto operator+(Amount<S, L1, H1> a, Amount<S, L2, H2> b) {
  using namespace amounts_detail;
  using Sum = Amount<S, within_64_bits(Wide{L1} + L2), within_64_bits(Wide{H1} + H2)>;
  return Sum(a.units + b.units);
}

template <int S, std::int64_t L1, std::int64_t H1, std::int64_t L2, std::int64_t H2>
constexpr auto operator-(Amount<S, L1, H1> a, Amount<S, L2, H2> b) {
  using namespace amounts_detail;
  using Difference = Amount<S, within_64_bits(Wide{L1} - H2), within_64_bits(Wide{H1} - L2)>;
  return Difference(a.units - b.units);
}

// x rounded half away from zero to ToScale decimals; an amount that is never negative needs no
// sign.
template <int ToScale, int S, std::int64_t L, std::int64_t H>
constexpr auto round_to(Amount<S, L, H> x) {
  using namespace amounts_detail;
  static_assert(ToScale >= 0 && ToScale < S);
  constexpr std::int64_t kDivisor = power_of_ten(S - ToScale);
  using Rounded = Amount<ToScale, within_64_bits(rounded_quotient(L, kDivisor)),
                         within_64_bits(rounded_quotient(H, kDivisor))>;
  if constexpr (L >= 0) {
    return Rounded(
        static_cast<std::int64_t>((static_cast<std::uint64_t>(x.units) + kDivisor / 2) / kDivisor));
  } else {
    const auto m = static_cast<std::int64_t>((magnitude(x.units) + kDivisor / 2) / kDivisor);
    return Rounded(x.units < 0 ? -m : m);
  }
}

// a x b rounded half away from zero to ToScale decimals, for amounts that are never negative,
// where the product's bound may leave 64 bits (never 128, as both are 64-bit): the product is
// formed in 64 bits when its bound allows, otherwise in 64 bits for the values of b that keep it
// there whatever a is, and in 128 bits beyond them, which the bounds say are rare.
template <int ToScale, int S1, std::int64_t L1, std::int64_t H1, int S2, std::int64_t L2,
          std::int64_t H2>
constexpr auto product_rounded(Amount<S1, L1, H1> a, Amount<S2, L2, H2> b) {
  using namespace amounts_detail;
  static_assert(L1 >= 0 && L2 >= 0, "a rounded product of amounts that are never negative");
  static_assert(ToScale >= 0 && ToScale < S1 + S2);
  constexpr std::int64_t kDivisor = power_of_ten(S1 + S2 - ToScale);
  constexpr std::uint64_t kHalf = kDivisor / 2;
  constexpr Wide kTwoTo64 = Wide{1} << 64;
  constexpr Wide kLargestProduct = Wide{H1} * H2 + kHalf;
  using Rounded = Amount<ToScale, within_64_bits(rounded_quotient(Wide{L1} * L2, kDivisor)),
                         within_64_bits(rounded_quotient(Wide{H1} * H2, kDivisor))>;
  const auto x = static_cast<std::uint64_t>(a.units);
  const auto y = static_cast<std::uint64_t>(b.units);
  if constexpr (kLargestProduct < kTwoTo64) {
    return Rounded(static_cast<std::int64_t>((x * y + kHalf) / kDivisor));
  } else {
    // Values of b below this take the 64-bit product whatever a is.
    constexpr auto kLimit = static_cast<std::uint64_t>((kTwoTo64 - 1 - kHalf) / H1);
    const std::uint64_t rounded =
        y < kLimit ? (x * y + kHalf) / kDivisor
                   : static_cast<std::uint64_t>((static_cast<unsigned __int128>(x) * y + kHalf) /
                                                kDivisor);
    return Rounded(static_cast<std::int64_t>(rounded));
  }
}

// a / b rounded half away from zero to ToScale decimals, as the exact division rounds: the
// quotient truncated one decimal beyond ToScale, then that decimal rounded. Both are amounts
// that are never negative, b never zero.
template <int ToScale, int S1, std::int64_t L1, std::int64_t H1, int S2, std::int64_t L2,
          std::int64_t H2>
constexpr auto divide_round(Amount<S1, L1, H1> a, Amount<S2, L2, H2> b) {
  using namespace amounts_detail;
  static_assert(L1 >= 0 && L2 > 0, "a quotient of amounts never negative by one never zero");
  constexpr int kShift = ToScale + 1 + S2 - S1;
  constexpr std::int64_t kUp = power_of_ten(kShift > 0 ? kShift : 0);
  constexpr std::int64_t kDown = power_of_ten(kShift < 0 ? -kShift : 0);
  static_assert(within_64_bits(Wide{H1} * kUp) == H1 * kUp);
  static_assert(within_64_bits(Wide{H2} * kDown) == H2 * kDown);
  using Quotient = Amount<ToScale, within_64_bits((Wide{L1} * kUp / (Wide{H2} * kDown) + 5) / 10),
                          within_64_bits((Wide{H1} * kUp / (Wide{L2} * kDown) + 5) / 10)>;
  return Quotient((a.units * kUp / (b.units * kDown) + 5) / 10);
}

// x kept to the Digits positions of a work field of its scale, sign kept, as storing into the
// work field keeps it. Where x's bounds fit the digits it is kept as it is.
template <int Digits, int S, std::int64_t L, std::int64_t H>
constexpr auto keep_digits(Amount<S, L, H> x) {
  constexpr std::int64_t kLimit = amounts_detail::power_of_ten(Digits);
  if constexpr (L > -kLimit && H < kLimit) {
    return x;
  } else {
    using Kept = Amount<S, (L < 0 ? 1 - kLimit : 0), (H > 0 ? kLimit - 1 : 0)>;
    const std::uint64_t m = amounts_detail::magnitude(x.units);
    if (m < static_cast<std::uint64_t>(kLimit)) return Kept(x.units);  // mostly it fits
    const auto kept = static_cast<std::int64_t>(m % static_cast<std::uint64_t>(kLimit));
    return Kept(x.units < 0 ? -kept : kept);
  }
}

// An amount the caller has shown to lie from L to H (a check of the claim before this step).
template <std::int64_t L, std::int64_t H, int S, std::int64_t L0, std::int64_t H0>
constexpr Amount<S, L, H> known_within(Amount<S, L0, H0> x) {
  static_assert(L >= L0 && H <= H0 && L <= H);
  return Amount<S, L, H>(x.units);
}

// One of two amounts of the same scale, as an amount that holds either.
template <int S, std::int64_t L1, std::int64_t H1, std::int64_t L2, std::int64_t H2>
constexpr auto either(bool first, Amount<S, L1, H1> a, Amount<S, L2, H2> b) {
  using Either = Amount<S, (L1 < L2 ? L1 : L2), (H1 > H2 ? H1 : H2)>;
  return Either(first ? a.units : b.units);
}

// A figure of the period, exactly as written ("2989.97", "0.78535"): its scale is the number of
// decimals written, its bounds its value.
struct Figure {
  std::int64_t units;
  int scale;
};

constexpr Figure figure(const char* text) {
  Figure f{0, 0};
  bool after_point = false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    if (*p < '0' || *p > '9') throw "a figure is digits and a point";
    f.units = f.units * 10 + (*p - '0');
    if (after_point) ++f.scale;
  }
  return f;
}

template <Figure F>
constexpr Amount<F.scale, F.units, F.units> exactly() {
  return Amount<F.scale, F.units, F.units>(F.units);
}

// A figure held as an amount of the bounds of `To` (a table of figures of one type).
template <typename To>
consteval To figure_of(const char* text) {
  const Figure f = figure(text);
  if (f.scale > To::scale) throw "a figure with more decimals than its amount";
  const std::int64_t units = f.units * amounts_detail::power_of_ten(To::scale - f.scale);
  if (units < To::lowest || units > To::highest) throw "a figure beyond its amount's bounds";
  return To(units);
}

// The value of a claim or table field, each character read by its low four bits as the field
// reads it: at most 15 a character.
template <std::size_t N, std::size_t S>
using FieldAmount = Amount<static_cast<int>(S), 0,
                           15 * ((amounts_detail::power_of_ten(static_cast<int>(N)) - 1) / 9)>;

template <std::size_t N, std::size_t S>
inline FieldAmount<N, S> amount_of(const Unsigned<N, S>& field) {
  static_assert(N <= 18);
  return FieldAmount<N, S>(static_cast<std::int64_t>(field_digits::digits_value<N>(field.digits)));
}

// Stores x as the field stores a value of its own scale: the sign dropped, digits beyond N
// dropped. Returns the value the field now holds.
template <std::size_t N, std::size_t S, std::int64_t L, std::int64_t H>
inline auto store_amount(Unsigned<N, S>& field, Amount<static_cast<int>(S), L, H> x) {
  static_assert(N <= 18);
  constexpr std::int64_t kLimit = amounts_detail::power_of_ten(static_cast<int>(N));
  constexpr amounts_detail::Wide kMost =
      amounts_detail::largest(amounts_detail::magnitude_of(L), amounts_detail::magnitude_of(H));
  constexpr auto kLargest = static_cast<std::int64_t>(kMost < kLimit ? kMost : kLimit - 1);
  std::uint64_t magnitude = amounts_detail::magnitude(x.units);
  if constexpr (L <= -kLimit || H >= kLimit) {
    if (magnitude >= static_cast<std::uint64_t>(kLimit)) magnitude %= kLimit;
  }
  field_digits::write_wide<N>(field.digits, magnitude);
  return Amount<static_cast<int>(S), 0, kLargest>(static_cast<std::int64_t>(magnitude));
}

// An amount of a work field with, when there is one, a field whose characters already spell it:
// storing it into a field of the same picture then copies those characters.
template <std::size_t N, std::size_t S, typename A>
struct SpelledAmount {
  A value;
  const Unsigned<N, S>* spelled_by = nullptr;
};

template <std::size_t N, std::size_t S, typename A>
inline void store_amount(Unsigned<N, S>& field, const SpelledAmount<N, S, A>& x) {
  if (x.spelled_by != nullptr)
    copy_chars(field, *x.spelled_by);
  else
    store_amount(field, x.value);
}

// A sum of payments over the claims of a run, in cents: its bound grows with the claims it
// counts, so its type has none (64 bits hold some ninety billion of the largest payment a claim
// field holds). Its text is the amount with its point, as every total is written.
struct MoneyTotal {
  std::int64_t cents = 0;

  template <std::int64_t L, std::int64_t H>
  constexpr void add(Amount<2, L, H> x) {
    cents += x.units;
  }
  constexpr void add(MoneyTotal other) { cents += other.cents; }
  constexpr Decimal decimal() const { return Decimal(cents, 2); }
  friend constexpr MoneyTotal operator-(MoneyTotal a, MoneyTotal b) {
    return MoneyTotal{a.cents - b.cents};
  }
  friend constexpr bool operator==(MoneyTotal, MoneyTotal) = default;
};

}  // namespace quorvelin
