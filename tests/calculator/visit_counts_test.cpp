#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "calculator/digit_sums.hpp"
#include "calculator/pricing_call.hpp"
#include "calculator_case.hpp"
#include "records/claim_visits.hpp"

namespace quorvelin::testing {
namespace {

// Count characters as claims carry them: digits mostly, now and then a blank, a letter, a
// sign character or a byte that is no character.
char count_char(std::mt19937_64& random) {
  const char others[] = {' ', 'A', '{', '}', '-', '\0', '\xFF', '9' + 1, '0' - 1, 'p'};
  if (random() % 12 != 0) return static_cast<char>('0' + random() % 10);
  return others[random() % sizeof(others)];
}

// Mostly zeros, as most lines carry no outlier units and many no visits.
void fill_count(char* chars, std::size_t width, std::mt19937_64& random) {
  const bool zeros = random() % 3 == 0;
  for (std::size_t i = 0; i < width; ++i) chars[i] = zeros ? '0' : count_char(random);
  if (random() % 40 == 0) chars[random() % width] = count_char(random);
}

// The test of several words at once says what testing each word says, for characters at and
// beside the edges of the digits.
TEST(VisitCounts, DigitTestOfSeveralWordsIsTheTestOfEach) {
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

// The calculator's one pass over the counts leaves the record as the records layer's cleaning
// and totalling does, and reads the same totals from it.
TEST(VisitCounts, CleanAndCountAsTheRecordsLayerDoes) {
  std::mt19937_64 random(5994);
  for (int n = 0; n < 20000; ++n) {
    CalculatorCase c;
    for (RevenueLine& line : c.claim.hha_revenue_data) {
      fill_count(line.hha_revenue_qty_cov_visits.digits, 3, random);
      fill_count(line.hha_revenue_qty_outl_units.digits, 5, random);
    }
    ClaimRecord reference = c.claim;
    clean_and_total_visits(reference);
    const LineCounts counts = clean_and_count_visits(c.claim);
    ASSERT_EQ(std::memcmp(&reference, &c.claim, sizeof(ClaimRecord)), 0) << n;
    EXPECT_EQ(counts.total_visits, reference.hha_outputs.hha_total_visits.whole());
    bool any_units = false;
    for (const RevenueLine& line : reference.hha_revenue_data)
      any_units |= line.hha_revenue_qty_outl_units.whole() != 0;
    EXPECT_EQ(counts.any_outlier_units, any_units) << n;
  }
}

// The widest counts: every line at 999 visits and 99999 units.
TEST(VisitCounts, WidestCounts) {
  CalculatorCase c;
  for (RevenueLine& line : c.claim.hha_revenue_data) {
    std::memcpy(line.hha_revenue_qty_cov_visits.digits, "999", 3);
    std::memcpy(line.hha_revenue_qty_outl_units.digits, "99999", 5);
  }
  const LineCounts counts = clean_and_count_visits(c.claim);
  EXPECT_EQ(counts.total_visits, 5994);
  EXPECT_TRUE(counts.any_outlier_units);
  EXPECT_EQ(c.get("hha_therapy_visits"), "02997");
  EXPECT_EQ(c.get("hha_total_visits"), "05994");
}

// Days that are not three digits are no days; the others are summed, the widest included.
TEST(VisitCounts, DaysTotalLeavesOutDaysThatAreNotDigits) {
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
