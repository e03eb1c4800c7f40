#include "calculator/wage_adjustment.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace quorvelin {
namespace {

void expect_same_as_exact(Decimal amount, Decimal wage_index) {
  const WageAdjusted fast = wage_adjust(amount, wage_index);
  const WageAdjusted exact = wage_adjust_exact(amount, wage_index);
  // Compared as text too, so a result of another scale would show.
  EXPECT_EQ(fast.labor.to_string(), exact.labor.to_string())
      << "amount " << amount.to_string() << " wage index " << wage_index.to_string();
  EXPECT_EQ(fast.nonlabor.to_string(), exact.nonlabor.to_string())
      << "amount " << amount.to_string() << " wage index " << wage_index.to_string();
}

// Amounts of every size a field can hold and beyond, both signs, against the wage indexes a
// table can hold: where the 64-bit products overflow, the exact path must take over.
TEST(WageAdjustment, SixtyFourBitPathGivesTheExactResult) {
  std::mt19937_64 random(2017);
  // Up to ten digits, up to eighteen, and up to 2^66, so both paths are taken.
  const Decimal::Units limits[] = {10'000'000'000, 1'000'000'000'000'000'000,
                                   static_cast<Decimal::Units>(1) << 66};
  for (int n = 0; n < 200'000; ++n) {
    const Decimal::Units wide = static_cast<Decimal::Units>(random()) << 64 | random();
    Decimal::Units units = wide % limits[n % 3];
    // One in four whole dollars at 1.0000, where both halves can end in exactly half a cent.
    const bool whole_dollars_at_one = n % 4 == 0;
    if (whole_dollars_at_one) units -= units % 100;
    const Decimal amount(n % 5 == 0 ? -units : units, 2);
    const Decimal wage_index(
        whole_dollars_at_one ? 10'000 : static_cast<Decimal::Units>(random() % 1'000'000), 4);
    expect_same_as_exact(amount, wage_index);
  }
}

TEST(WageAdjustment, EdgesOfTheSixtyFourBitPath) {
  const std::vector<Decimal> amounts = {
      Decimal(0, 2),
      Decimal(1, 2),
      Decimal(-1, 2),
      Decimal(999'999'999, 2),  // the widest nine-digit amount
      Decimal(-999'999'999, 2),
      Decimal(INT64_MAX, 2),  // overflows the products
      Decimal(INT64_MIN, 2),
      Decimal(static_cast<Decimal::Units>(INT64_MAX) + 1, 2),  // beyond 64 bits
      Decimal(117'435'400'000, 2),  // near where the labor product overflows
      Decimal(117'435'500'000, 2),
      Decimal(Decimal::parse("2989.97").units(), 2),
      Decimal(5, 2),
      Decimal(10'000, 2),  // at 1.0000 both halves end in exactly half a cent
      Decimal(-30'000, 2),
      Decimal(29'899'700, 4),  // another scale: the exact path
      Decimal(2'989, 0),
  };
  const std::vector<Decimal> wage_indexes = {
      Decimal(0, 4),     Decimal(10'000, 4), Decimal(999'999, 4),
      Decimal(8'117, 4), Decimal(10'000, 5),  // another scale: the exact path
  };
  for (Decimal amount : amounts)
    for (Decimal wage_index : wage_indexes) expect_same_as_exact(amount, wage_index);
}

// A claim's wage index as its field can hold it (each character read as at most 15) and beyond,
// against amounts of up to eleven digits on both sides of where the unchecked path ends.
TEST(WageAdjustment, ClaimWageIndexGivesTheExactResult) {
  std::mt19937_64 random(170);
  const std::int64_t indexes[] = {0, 1, 10'000, 999'999, 1'666'665, 1'666'666, 99'999'999, -1};
  const std::int64_t amounts[] = {0,
                                  1,
                                  5,
                                  99'999'999,
                                  100'000'000,
                                  999'999'999,
                                  140'000'000,
                                  141'000'000,
                                  99'999'999'999,
                                  -1,
                                  -99'999'999'999};
  auto expect_same = [](std::int64_t amount, std::int64_t index) {
    const WageAdjustedCents fast =
        wage_adjust(FixedAmount<2>{amount}, claim_wage_index(FixedAmount<4>{index}));
    const WageAdjusted exact = wage_adjust_exact(Decimal(amount, 2), Decimal(index, 4));
    EXPECT_EQ(Decimal(fast.labor.units, 2).to_string(), exact.labor.to_string())
        << "amount " << amount << " index " << index;
    EXPECT_EQ(Decimal(fast.nonlabor.units, 2).to_string(), exact.nonlabor.to_string())
        << "amount " << amount << " index " << index;
  };
  for (std::int64_t index : indexes)
    for (std::int64_t amount : amounts) expect_same(amount, index);
  for (int n = 0; n < 200'000; ++n) {
    const auto index = static_cast<std::int64_t>(random() % 1'666'666);
    // Mostly below the unchecked path's limit, some beyond it.
    const auto amount =
        static_cast<std::int64_t>(random() % (n % 8 == 0 ? 2'000'000'000 : 100'000'000));
    expect_same(amount, index);
  }
}

TEST(WageAdjustment, WorkedFigure) {
  const WageAdjusted adjusted = wage_adjust(Decimal::parse("2989.97"), Decimal::parse("1.0000"));
  EXPECT_EQ(adjusted.labor.to_string(), "2348.17");
  EXPECT_EQ(adjusted.nonlabor.to_string(), "641.80");
}

}  // namespace
}  // namespace quorvelin
