#include "calculator/wage_adjustment.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace quorvelin {
namespace {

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
  const WageAdjustedCents adjusted =
      wage_adjust(FixedAmount<2>{298'997}, claim_wage_index(FixedAmount<4>{10'000}));
  EXPECT_EQ(adjusted.labor.decimal().to_string(), "2348.17");
  EXPECT_EQ(adjusted.nonlabor.decimal().to_string(), "641.80");
}

}  // namespace
}  // namespace quorvelin
