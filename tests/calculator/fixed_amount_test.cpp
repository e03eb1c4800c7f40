#include "calculator/fixed_amount.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "calculator/wage_adjustment.hpp"
#include "calculator/work_number.hpp"

namespace quorvelin {
namespace {

// Values of every size a 64-bit amount can take, both signs, and the edges where keeping the
// digits, multiplying or adding stops fitting.
std::vector<std::int64_t> sample_units(std::mt19937_64& random) {
  std::vector<std::int64_t> values = {0,         1,          -1,         5,          -5,
                                      50,        -50,        INT64_MAX,  INT64_MIN,  INT64_MIN + 1,
                                      999999999, 1000000000, -999999999, -1000000000};
  for (int n = 0; n < 20000; ++n) {
    const auto power = static_cast<std::int64_t>(Decimal::pow10(static_cast<int>(random() % 19)));
    const auto units = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(power));
    values.push_back(n % 2 ? -units : units);
  }
  return values;
}

// Keeping a field's digits in 64 bits is what the exact work field does.
TEST(FixedAmount, KeepsTheDigitsOfTheExactWorkField) {
  std::mt19937_64 random(2017);
  for (std::int64_t units : sample_units(random)) {
    const FixedAmount<2> x{units};
    const Decimal nine_digits = WorkNumber<9, 2>(x.decimal()).value();
    EXPECT_EQ(fit_digits<9>(x).decimal().to_string(), nine_digits.to_string()) << units;
    const Decimal eleven_digits = WorkNumber<11, 2>(x.decimal()).value();
    EXPECT_EQ(fit_digits<11>(x).decimal().to_string(), eleven_digits.to_string()) << units;
  }
}

// Rounding a 64-bit amount to fewer decimals is the exact round, at every scale the steps
// round from, on both signs and on exactly half (the sample holds 5, 50 and their negatives).
TEST(FixedAmount, RoundsAsTheExactRound) {
  std::mt19937_64 random(60);
  for (std::int64_t units : sample_units(random)) {
    EXPECT_EQ(round_to<2>(FixedAmount<3>{units}).decimal(), Decimal(units, 3).round(2)) << units;
    EXPECT_EQ(round_to<2>(FixedAmount<4>{units}).decimal(), Decimal(units, 4).round(2)) << units;
    EXPECT_EQ(round_to<2>(FixedAmount<6>{units}).decimal(), Decimal(units, 6).round(2)) << units;
    EXPECT_EQ(round_to<2>(FixedAmount<8>{units}).decimal(), Decimal(units, 8).round(2)) << units;
    const std::int64_t half_cent = units - units % 10000 + (units < 0 ? -5000 : 5000);
    EXPECT_EQ(round_to<2>(FixedAmount<6>{half_cent}).decimal().to_string(),
              Decimal(half_cent, 6).round(2).to_string())
        << half_cent;
  }
}

// Work fields of every picture the steps use, in 64 bits and exact.
TEST(FixedAmount, WorkAmountKeepsTheDigitsOfTheExactWorkField) {
  using Episode = WorkNumber<7, 2>;
  using Proportion = WorkNumber<10, 6>;
  using Cap = WorkNumber<11, 2>;
  std::mt19937_64 random(7);
  for (std::int64_t units : sample_units(random)) {
    const Decimal episode = Episode(Decimal(units, 2)).value();
    const Decimal proportion = Proportion(Decimal(units, 6)).value();
    const Decimal cap = Cap(Decimal(units, 2)).value();
    EXPECT_EQ(WorkAmount<7>(FixedAmount<2>{units}).decimal().to_string(), episode.to_string());
    using ProportionAmount = WorkAmount<10, 6>;
    EXPECT_EQ(ProportionAmount(FixedAmount<6>{units}).decimal().to_string(),
              proportion.to_string());
    EXPECT_EQ(WorkAmount<11>(FixedAmount<2>{units}).decimal().to_string(), cap.to_string());
  }
}

// The wage adjustment the steps call always gives the exact result: in 64 bits where it can,
// on the exact path for negative amounts and where a product overflows (the widest wage index
// with amounts of ten and eleven digits).
TEST(FixedAmount, StepsWageAdjustmentIsAlwaysTheExactOne) {
  std::mt19937_64 random(21465);
  const std::int64_t kElevenDigits = 100'000'000'000;
  for (std::int64_t units : sample_units(random)) {
    units %= kElevenDigits;
    for (std::int64_t index : {std::int64_t{10000}, std::int64_t{0}, std::int64_t{999999},
                               static_cast<std::int64_t>(random() % 1000000)}) {
      const FixedAmount<2> amount{units - (index == 10000 ? units % 100 : 0)};
      const WageAdjusted exact = wage_adjust_exact(amount.decimal(), Decimal(index, 4));
      const WageAdjustedCents fast = wage_adjust(amount, FixedAmount<4>{index});
      EXPECT_EQ(fast.labor.decimal().to_string(), exact.labor.to_string()) << amount.units;
      EXPECT_EQ(fast.nonlabor.decimal().to_string(), exact.nonlabor.to_string()) << amount.units;
      EXPECT_EQ(fast.total().decimal(), exact.total()) << amount.units;
    }
  }
}

}  // namespace
}  // namespace quorvelin
