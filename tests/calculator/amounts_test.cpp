// The calculator's typed amounts against the exact decimals: every rounding, quotient, kept
// field and wage adjustment must give what the exact arithmetic gives, on both signs, on exact
// halves, beyond a field's digits and at the limits of 64 bits.
#include "records/amounts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "calculator/wage_adjustment.hpp"
#include "exact_reference.hpp"

namespace quorvelin {
namespace {

using AnyCents = Amount<2, INT64_MIN, INT64_MAX>;

// Products carry their scale and bounds by type.
static_assert(decltype(FieldAmount<6, 4>{} * EpisodeRate{})::scale == 6);
static_assert(decltype(FieldAmount<6, 4>{} * EpisodeRate{})::highest == 1'666'665LL * 5'999'999);
static_assert(decltype(Signed64<9>{} - Unsigned64<9>{})::lowest == -1'999'999'998);
static_assert(decltype(round_to<2>(Amount<6, 0, 15'000>{}))::highest == 2);

// Values of every size a 64-bit amount can take, both signs, and the edges where keeping the
// digits, multiplying or adding stops fitting.
std::vector<std::int64_t> sample_units(std::mt19937_64& random, bool negative_too = true) {
  std::vector<std::int64_t> values = {0,         1,          5,      50,    INT64_MAX,
                                      999999999, 1000000000, 15'000, 4'999, 5'000};
  if (negative_too)
    values.insert(values.end(),
                  {-1, -5, -50, INT64_MIN, INT64_MIN + 1, -999999999, -1000000000, -5'000});
  for (int n = 0; n < 20000; ++n) {
    const auto power = static_cast<std::int64_t>(Decimal::pow10(static_cast<int>(random() % 19)));
    const auto units = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(power));
    values.push_back(negative_too && n % 2 ? -units : units);
  }
  return values;
}

TEST(Amounts, KeepDigitsAsTheExactWorkField) {
  std::mt19937_64 random(2017);
  for (std::int64_t units : sample_units(random)) {
    const AnyCents x(units);
    using Nine = WorkNumber<9, 2>;
    using Eleven = WorkNumber<11, 2>;
    using Proportion = WorkNumber<10, 6>;
    EXPECT_EQ(keep_digits<9>(x).decimal().to_string(), Nine(x.decimal()).value().to_string())
        << units;
    EXPECT_EQ(keep_digits<11>(x).decimal().to_string(), Eleven(x.decimal()).value().to_string())
        << units;
    const Amount<6, INT64_MIN, INT64_MAX> proportion(units);
    EXPECT_EQ(keep_digits<10>(proportion).decimal().to_string(),
              Proportion(proportion.decimal()).value().to_string())
        << units;
  }
}

// On both signs and on exactly half, from every scale the steps round from; amounts that are
// never negative take the path without a sign.
TEST(Amounts, RoundsAsTheExactRound) {
  std::mt19937_64 random(60);
  for (std::int64_t units : sample_units(random)) {
    EXPECT_EQ(round_to<2>(Amount<3, INT64_MIN, INT64_MAX>(units)).decimal(),
              Decimal(units, 3).round(2))
        << units;
    EXPECT_EQ(round_to<2>(Amount<4, INT64_MIN, INT64_MAX>(units)).decimal(),
              Decimal(units, 4).round(2))
        << units;
    EXPECT_EQ(round_to<2>(Amount<8, INT64_MIN, INT64_MAX>(units)).decimal(),
              Decimal(units, 8).round(2))
        << units;
    const std::int64_t half_cent = units - units % 10000 + (units < 0 ? -5000 : 5000);
    EXPECT_EQ(round_to<2>(Amount<6, INT64_MIN, INT64_MAX>(half_cent)).decimal().to_string(),
              Decimal(half_cent, 6).round(2).to_string())
        << half_cent;
    if (units >= 0 && units < INT64_MAX - 5'000) {
      EXPECT_EQ(round_to<2>(Amount<6, 0, INT64_MAX - 5'000>(units)).decimal(),
                Decimal(units, 6).round(2))
          << units;
    }
  }
}

// The quotients of the partial episodes: amounts of six and two decimals over days, and days
// over days, rounded as the exact division rounds.
TEST(Amounts, DividesAsTheExactDivision) {
  std::mt19937_64 random(61);
  const auto days = [&random] { return static_cast<std::int64_t>(1 + random() % 999); };
  for (int n = 0; n < 100000; ++n) {
    const Amount<0, 1, 999> d(days());
    const Amount<6, 0, 999'999'999'999> weighted(
        static_cast<std::int64_t>(random() % 1'000'000'000'000));
    const Amount<2, 0, 999'999'999> cents(static_cast<std::int64_t>(random() % 1'000'000'000));
    const Amount<0, 0, 999> entry_days(static_cast<std::int64_t>(random() % 1000));
    EXPECT_EQ(divide_round<2>(weighted, d).decimal(),
              divide_round(weighted.decimal(), d.decimal(), 2));
    EXPECT_EQ(divide_round<2>(cents * entry_days, d).decimal(),
              divide_round(cents.decimal() * entry_days.decimal(), d.decimal(), 2));
    EXPECT_EQ(divide_round<6>(entry_days, d).decimal(),
              divide_round(entry_days.decimal(), d.decimal(), 6));
  }
}

// The one wage adjustment gives the exact result for every wage index its field can hold and
// amounts on both sides of where the 64-bit product ends, for amounts of every bound the steps
// adjust.
template <typename Cents>
void expect_exact_wage_adjustment(std::int64_t amount, std::int64_t index,
                                  const PeriodRates& rates = kRates2017) {
  const auto fast = wage_adjust(Cents(amount), claim_wage_index(WageIndex(index), rates));
  const ExactWageAdjusted exact = wage_adjust_exact(Decimal(amount, 2), Decimal(index, 4), rates);
  EXPECT_EQ(fast.labor.decimal().to_string(), exact.labor.to_string())
      << "amount " << amount << " index " << index;
  EXPECT_EQ(fast.nonlabor.decimal().to_string(), exact.nonlabor.to_string())
      << "amount " << amount << " index " << index;
  EXPECT_EQ(fast.total().decimal(), exact.total()) << "amount " << amount << " index " << index;
}

// A rounded product whose bound leaves 64 bits is the exact one on both sides of the values of
// its second factor that keep it in 64 bits, and at the largest of both.
TEST(Amounts, ProductRoundsAsTheExactProductAcrossTheSixtyFourBitEdge) {
  using Factor = Amount<9, 0, 166'666'500'000>;
  using Cents = Amount<2, 0, 99'999'999'999>;
  static_assert(
      decltype(product_rounded<2>(Factor{}, Cents{}))::highest ==
      static_cast<std::int64_t>(
          (static_cast<__int128>(166'666'500'000) * 99'999'999'999 + 500'000'000) / 1'000'000'000));
  const std::int64_t edge = static_cast<std::int64_t>(
      ((static_cast<unsigned __int128>(1) << 64) - 1 - 500'000'000) / 166'666'500'000ULL);
  std::mt19937_64 random(64);
  for (std::int64_t cents :
       {std::int64_t{0}, std::int64_t{1}, edge - 1, edge, edge + 1, std::int64_t{99'999'999'999}}) {
    for (int n = 0; n < 2000; ++n) {
      const auto factor =
          n == 0 ? 166'666'500'000 : static_cast<std::int64_t>(random() % 166'666'500'001);
      EXPECT_EQ(product_rounded<2>(Factor(factor), Cents(cents)).decimal(),
                (Decimal(factor, 9) * Decimal(cents, 2)).round(2))
          << factor << " x " << cents;
    }
  }
}

TEST(Amounts, WageAdjustmentIsTheExactOne) {
  std::mt19937_64 random(170);
  const std::int64_t indexes[] = {0, 1, 10'000, 999'999, 1'666'665};
  const std::int64_t amounts[] = {0,           1,           5,           99'999'999, 100'000'000,
                                  140'000'000, 141'000'000, 999'999'999, 51'666'448};
  for (std::int64_t index : indexes)
    for (std::int64_t amount : amounts) {
      expect_exact_wage_adjustment<Unsigned64<9>>(amount, index);
      expect_exact_wage_adjustment<Unsigned64<11>>(amount * 100 + 99, index);
    }
  for (int n = 0; n < 200'000; ++n) {
    const auto index = static_cast<std::int64_t>(random() % 1'666'666);
    // Mostly below the 64-bit product's limit, some beyond it.
    const auto amount =
        static_cast<std::int64_t>(random() % (n % 8 == 0 ? 1'000'000'000 : 100'000'000));
    expect_exact_wage_adjustment<Unsigned64<9>>(amount, index);
    expect_exact_wage_adjustment<Amount<2, 0, 51'666'448>>(amount % 51'666'449, index);
    if (n % 16 == 0) expect_exact_wage_adjustment<Unsigned64<11>>(amount * 100 + n % 100, index);
  }
  // A rates file may give any shares up to the whole amount: the largest product still fits.
  PeriodRates whole_labor = kRates2017;
  whole_labor.labor_share = WageShare(100'000);
  whole_labor.nonlabor_share = WageShare(100'000);
  for (std::int64_t amount : amounts) {
    expect_exact_wage_adjustment<Unsigned64<9>>(amount, 1'666'665, whole_labor);
    expect_exact_wage_adjustment<Unsigned64<11>>(amount * 100 + 99, 1'666'665, whole_labor);
  }
  const auto adjusted =
      wage_adjust(Unsigned64<9>(298'997), claim_wage_index(WageIndex(10'000), kRates2017));
  EXPECT_EQ(adjusted.labor.decimal().to_string(), "2348.17");
  EXPECT_EQ(adjusted.nonlabor.decimal().to_string(), "641.80");
}

// Characters a field can hold: digits mostly, and blanks, letters, sign characters and bytes
// that are no characters at all.
char any_char(std::mt19937_64& random) {
  const char others[] = {' ', 'A', 'J', '{', '}', '-', '\0', '\xFF', '9' + 1, '0' - 1};
  if (random() % 4 != 0) return static_cast<char>('0' + random() % 10);
  return others[random() % sizeof(others)];
}

template <std::size_t N, std::size_t S>
void expect_read_as_the_field_reads(std::mt19937_64& random) {
  Unsigned<N, S> field;
  for (int n = 0; n < 5000; ++n) {
    for (char& c : field.digits) c = any_char(random);
    EXPECT_EQ(amount_of(field).decimal(), field.value()) << field.view();
    const std::int64_t highest = FieldAmount<N, S>::highest;
    EXPECT_LE(amount_of(field).units, highest);
  }
}

TEST(Amounts, ReadsAsTheFieldReads) {
  std::mt19937_64 random(92);
  expect_read_as_the_field_reads<9, 2>(random);
  expect_read_as_the_field_reads<6, 4>(random);
  expect_read_as_the_field_reads<10, 2>(random);
  expect_read_as_the_field_reads<11, 2>(random);
}

// The characters stored and the value returned are those of the field's own store, for values
// of both signs, beyond the field's digits, and at the limits of 64 bits.
TEST(Amounts, StoresAsTheFieldStores) {
  std::mt19937_64 random(99);
  for (std::int64_t units : sample_units(random)) {
    Unsigned<9, 2> fast;
    Unsigned<9, 2> exact;
    const auto held = store_amount(fast, AnyCents(units));
    exact.store(Decimal(units, 2));
    EXPECT_EQ(fast.view(), exact.view()) << units;
    EXPECT_EQ(held.decimal(), exact.value()) << units;
    Unsigned<5, 2> narrow;
    store_amount(narrow, AnyCents(units));
    EXPECT_EQ(narrow.view(), exact.view().substr(4)) << units;
  }
}

}  // namespace
}  // namespace quorvelin
