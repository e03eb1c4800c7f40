#include "records/visit_counts.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/claim_builder.hpp"
#include "records/digit_sums.hpp"
#include "records/random_counts.hpp"

namespace quorvelin {
namespace {

using testing::fill_count;

// The test of several words at once says what testing each word says, for characters at and
// beside the edges of the digits.
TEST(DigitSums, DigitTestOfSeveralWordsIsTheTestOfEach) {
  const unsigned char edges[] = {'0',  '9',  '0' - 1, '9' + 1, '?',  '@', ' ', 0x00, 0x0F, 0x10,
                                 0x70, 0xB0, 0xB9,    0xF0,    0xFF, 'A', 'I', 'p',  'y'};
  std::mt19937_64 random(8);
  for (int n = 0; n < 100000; ++n) {
    digit_sums::DigitTest test;
    bool each = true;
    const int words = 1 + static_cast<int>(random() % 6);
    for (int w = 0; w < words; ++w) {
      std::uint64_t word = 0;
      for (int b = 0; b < 8; ++b) {
        const unsigned char c = random() % 8 != 0 ? static_cast<unsigned char>('0' + random() % 10)
                                                  : edges[random() % sizeof(edges)];
        word |= static_cast<std::uint64_t>(c) << (8 * b);
      }
      test.add(word);
      each = each && field_digits::all_digits(word);
    }
    EXPECT_EQ(test.all_digits(), each) << n;
  }
}

// Cleaning and totalling in one pass over the lines leave the record as cleaning each count and
// adding up the values does.
TEST(ClaimVisits, OnePassAsEachCountOnItsOwn) {
  std::mt19937_64 random(5994);
  for (int n = 0; n < 20000; ++n) {
    ClaimRecord claim = testing::ClaimBuilder().claim();
    for (RevenueLine& line : claim.hha_revenue_data) {
      fill_count(line.hha_revenue_qty_cov_visits.digits, 3, random);
      fill_count(line.hha_revenue_qty_outl_units.digits, 5, random);
    }
    ClaimRecord expected = claim;
    long long therapy = 0;
    long long total = 0;
    bool any_units = false;
    for (int l = 0; l < kRevenueLines; ++l) {
      RevenueLine& line = expected.hha_revenue_data[l];
      if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
      if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
      if (l < 3) therapy += line.hha_revenue_qty_cov_visits.whole();
      total += line.hha_revenue_qty_cov_visits.whole();
      any_units = any_units || line.hha_revenue_qty_outl_units.whole() != 0;
    }
    expected.hha_outputs.hha_therapy_visits.store_whole(therapy);
    expected.hha_outputs.hha_total_visits.store_whole(total);

    const VisitCounts counts = clean_and_total_visits(claim);
    ASSERT_EQ(std::memcmp(&expected, &claim, sizeof(ClaimRecord)), 0) << n;
    ASSERT_EQ(counts.total_visits, total) << n;
    ASSERT_EQ(counts.any_outlier_units, any_units) << n;
  }
}

// The largest sums the digit places must hold: every line at 999 visits and 99999 units.
TEST(ClaimVisits, WidestCounts) {
  ClaimRecord claim = testing::ClaimBuilder().claim();
  for (RevenueLine& line : claim.hha_revenue_data) {
    std::memcpy(line.hha_revenue_qty_cov_visits.digits, "999", 3);
    std::memcpy(line.hha_revenue_qty_outl_units.digits, "99999", 5);
  }
  const VisitCounts counts = clean_and_total_visits(claim);
  EXPECT_EQ(counts.total_visits, 5994);
  EXPECT_TRUE(counts.any_outlier_units);
  EXPECT_EQ(claim.hha_outputs.hha_therapy_visits.view(), "02997");
  EXPECT_EQ(claim.hha_outputs.hha_total_visits.view(), "05994");
}

}  // namespace
}  // namespace quorvelin
