#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "calculator/pricing_call.hpp"
#include "calculator_case.hpp"
#include "records/random_counts.hpp"

namespace quorvelin::testing {
namespace {

// Days that are not three digits are no days; the others are summed, the widest included.
TEST(CaseMixDays, DaysTotalLeavesOutDaysThatAreNotDigits) {
  std::mt19937_64 random(60);
  for (int n = 0; n < 20000; ++n) {
    CalculatorCase c;
    int expected = 0;
    for (CaseMixEntry& entry : c.claim.hha_hrg_data) {
      fill_count(entry.hha_hrg_no_of_days.digits, 3, random);
      if (random() % 50 == 0) std::memcpy(entry.hha_hrg_no_of_days.digits, "999", 3);
      if (entry.hha_hrg_no_of_days.numeric())
        expected += static_cast<int>(entry.hha_hrg_no_of_days.whole());
    }
    EXPECT_EQ(case_mix_days_total(c.claim), expected) << n;
  }
}

}  // namespace
}  // namespace quorvelin::testing
