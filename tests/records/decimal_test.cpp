/*
 * Pins down decimal arithmetic through exact text, so a wrong digit or a lost trailing zero fails;
 * values are parsed from strings and no binary floating point enters.
 */
#include "records/decimal.hpp"

#include <gtest/gtest.h>

namespace quorvelin {
namespace {

// Ties go away from zero on both sides, a negative that rounds to nothing prints without a sign,
// and "7" is padded to "7.00".
TEST(Decimal, RoundsHalfAwayFromZero) {
  struct Case {
    const char* value;
    int places;
    const char* expected;
  } cases[] = {
      {"-1.235", 2, "-1.24"}, {"1.235", 2, "1.24"},  {"1.2349", 2, "1.23"},
      {"0.005", 2, "0.01"},   {"-0.004", 2, "0.00"}, {"2348.170545", 2, "2348.17"},
      {"12.5", 0, "13"},      {"7", 2, "7.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decimal::parse(c.value).round(c.places).to_string(), c.expected) << c.value;
}

// The scales add up: 4 + 5 + 2 decimals give eleven, trailing zeros included.
TEST(Decimal, ProductsAreExact) {
  Decimal wi = Decimal::parse("1.0000");
  Decimal labor = Decimal::parse("0.78535");
  Decimal amount = Decimal::parse("2989.97");
  EXPECT_EQ((wi * labor * amount).to_string(), "2348.17293950000");
  EXPECT_EQ((wi * labor * amount).round(2).to_string(), "2348.17");
  EXPECT_EQ((amount * Decimal::parse("0.21465")).round(2).to_string(), "641.80");
}

TEST(Decimal, DividesWithRounding) {
  EXPECT_EQ(divide_round(Decimal::parse("1"), Decimal::parse("3"), 4).to_string(), "0.3333");
  EXPECT_EQ(divide_round(Decimal::parse("2"), Decimal::parse("3"), 4).to_string(), "0.6667");
  EXPECT_EQ(divide_round(Decimal::parse("-2"), Decimal::parse("3"), 2).to_string(), "-0.67");
  EXPECT_EQ(divide_round(Decimal::parse("30"), Decimal::parse("60"), 6).to_string(), "0.500000");
}

// Unscaled digits would mislead here: 464862 is less than 4648615, yet 4648.62 is the larger
// value.
TEST(Decimal, ComparesAcrossScales) {
  EXPECT_EQ(Decimal::parse("1.50"), Decimal::parse("1.5"));
  EXPECT_LT(Decimal::parse("-0.01"), Decimal::parse("0"));
  EXPECT_GT(Decimal::parse("4648.62"), Decimal::parse("4648.615"));
}

}  // namespace
}  // namespace quorvelin
