/*
 * Tests how lookup_revenue_rates finds the per-visit and per-unit rates of a claim's six revenue
 * lines. Each test fills a small revenue table, and look_up runs the lookup on a claim with marker
 * rates and gathers the return code and both sets of rates. Since fixture_rate gives the value
 * expected for a row, line and column, the tests can tell which entry was taken. They cover the
 * choice of column, the choice of row by date, and the return code "80" that ends the lookup at
 * the first line without a usable rate.
 */
#include "driver/revenue_rate_lookup.hpp"

#include <gtest/gtest.h>

#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::fixture_rate;
using testing::FixtureTables;
using testing::standard_claim_2017;

// Columns of the revenue table, counted from 1 as the fixture rates name them.
constexpr int kNrural = 1, kRural = 2, kNruralNosubmit = 3, kRuralNosubmit = 4;
// The unit columns keep the order of the per-visit ones, four further on: kRural is 2 and
// kUnitRural is 6.
constexpr int kUnitNrural = 5, kUnitRural = 6, kUnitNruralNosubmit = 7, kUnitRuralNosubmit = 8;

struct Rates {
  std::string rtc;
  std::array<std::string, 6> per_visit;
  std::array<std::string, 6> per_unit;
};

Rates look_up(const FixtureTables& t, ClaimBuilder builder) {
  // The markers show which lines the lookup wrote: an untouched line keeps "000000555" per visit
  // and zeros per unit. They replace any per-visit rates the caller set.
  for (int n = 1; n <= 6; ++n)
    builder.set(testing::line_field("hha_revenue_doll_rate", n), "000000555");
  ClaimRecord claim = builder.claim();
  RevDollRateUnits units;
  for (auto& u : units.wk_rev_doll_rate_units) u.zero();
  lookup_revenue_rates(claim, *t.rev, units, claim_facts(claim));
  Rates r{field(claim, "hha_rtc"), {}, {}};
  for (int n = 0; n < 6; ++n) {
    r.per_visit[n] = field(claim, testing::line_field("hha_revenue_doll_rate", n + 1));
    r.per_unit[n] = std::string(units.wk_rev_doll_rate_units[n].view());
  }
  return r;
}

FixtureTables rates_of_2017() {
  FixtureTables t;
  for (int line = 1; line <= 6; ++line) t.rev_fixture_row(line, "20170101");
  return t;
}

TEST(RevenueRates, ColumnByRuralAreaAndSubmission) {
  const FixtureTables t = rates_of_2017();
  struct Case {
    const char* area;
    const char* indicator;
    int per_visit;
    int per_unit;
  };
  // Indicators 0 and 1 take the plain columns; 2, 3 and blank take the Nosubmit ones. Areas 99901
  // and 50001 count as rural, while 50184 shows that a leading 50 is not enough.
  const Case cases[] = {
      {"10180", "0", kNrural, kUnitNrural},
      {"10180", "1", kNrural, kUnitNrural},
      {"10180", "2", kNruralNosubmit, kUnitNruralNosubmit},
      {"10180", " ", kNruralNosubmit, kUnitNruralNosubmit},
      {"99901", "1", kRural, kUnitRural},
      {"50001", "1", kRural, kUnitRural},
      {"99901", "3", kRuralNosubmit, kUnitRuralNosubmit},
      {" 9901", "1", kNrural, kUnitNrural},  // a blank first character is not a rural area
      {"50184", "0", kNrural, kUnitNrural},
  };
  for (const Case& c : cases) {
    Rates got = look_up(t, standard_claim_2017()
                               .set("hha_cbsa", c.area)
                               .set("hha_init_pay_indicator", c.indicator)
                               .set("hha_serv_from_date", "20170501")
                               .set("hha_admit_date", "20170501")
                               .set("hha_serv_thru_date", "20170601"));
    EXPECT_EQ(got.rtc, "00") << c.area << " " << c.indicator;
    for (int n = 0; n < 6; ++n) {
      EXPECT_EQ(got.per_visit[n], fixture_rate('7', n + 1, c.per_visit))
          << c.area << " " << c.indicator;
      EXPECT_EQ(got.per_unit[n], fixture_rate('7', n + 1, c.per_unit))
          << c.area << " " << c.indicator;
    }
  }
}

TEST(RevenueRates, RuralClaimsOf2006TakeTheOtherAreasUnitRate) {
  FixtureTables t;
  for (int line = 1; line <= 6; ++line) t.rev_fixture_row(line, "20060101");
  ClaimBuilder claim = standard_claim_2017();
  claim.set("hha_cbsa", "99901")
      .set("hha_init_pay_indicator", "2")
      .set("hha_serv_thru_date", "20061115");
  // With a from date of 20061001 a rural claim gets the plain rural visit rate despite indicator
  // 2, and the unit rate of the non-rural column. The builder is copied, so each case starts from
  // the same claim.
  Rates in_2006 = look_up(t, ClaimBuilder(claim).set("hha_serv_from_date", "20061001"));
  EXPECT_EQ(in_2006.per_visit[0], fixture_rate('6', 1, kRural));
  EXPECT_EQ(in_2006.per_unit[0], fixture_rate('6', 1, kUnitNrural));
  // Only the from date differs, and the usual Nosubmit columns return. The row of 20060101 is
  // still found, so it is not the from date that makes a row effective.
  Rates from_2005 = look_up(t, ClaimBuilder(claim).set("hha_serv_from_date", "20051201"));
  EXPECT_EQ(from_2005.per_visit[0], fixture_rate('6', 1, kRuralNosubmit));
  EXPECT_EQ(from_2005.per_unit[0], fixture_rate('6', 1, kUnitRuralNosubmit));
  // Outside rural areas the same dates change nothing: indicator 2 still leads to the Nosubmit
  // column.
  Rates urban = look_up(
      t, ClaimBuilder(claim).set("hha_cbsa", "10180").set("hha_serv_from_date", "20061001"));
  EXPECT_EQ(urban.per_visit[0], fixture_rate('6', 1, kNruralNosubmit));
}

TEST(RevenueRates, LastEffectiveRowOfTheFirstRun) {
  FixtureTables t;
  // Each code has a row before, at and after the claim's year; the row of 20170101 must win over
  // the older one, and that of 20180101 must not be taken.
  for (int line = 1; line <= 6; ++line) {
    t.rev_fixture_row(line, "20060101");
    t.rev_fixture_row(line, "20170101");
    t.rev_fixture_row(line, "20180101");
  }
  t.rev_fixture_row(1, "20090101");  // a second run of 0420, never seen
  Rates got = look_up(t, standard_claim_2017());
  EXPECT_EQ(got.rtc, "00");
  EXPECT_EQ(got.per_visit[0], fixture_rate('7', 1, kNrural));
  EXPECT_EQ(got.per_unit[5], fixture_rate('7', 6, kUnitNrural));
}

// Before the mend a line without an effective row kept the previous claim's rate and "00".
TEST(RevenueRates, CodeWithRowsButNoneEffectiveEndsTheLookup) {
  FixtureTables t;
  for (int line = 1; line <= 6; ++line)
    t.rev_fixture_row(line, line == 3 ? "20180101" : "20170101");
  Rates got = look_up(t, standard_claim_2017());
  EXPECT_EQ(got.rtc, "80");
  EXPECT_EQ(got.per_visit[1], fixture_rate('7', 2, kNrural));
  EXPECT_EQ(got.per_visit[2], "000000555");
  EXPECT_EQ(got.per_unit[2], "000000000");
  EXPECT_EQ(got.per_visit[3], "000000555");
}

// A code absent from the table gives the same "80" as one without an effective row, and the five
// lines before it keep their rates.
TEST(RevenueRates, MissingCodeOnTheLastLine) {
  FixtureTables t;
  for (int line = 1; line <= 5; ++line) t.rev_fixture_row(line, "20170101");
  Rates got = look_up(t, standard_claim_2017());
  EXPECT_EQ(got.rtc, "80");
  for (int n = 0; n < 5; ++n) EXPECT_EQ(got.per_visit[n], fixture_rate('7', n + 1, kNrural)) << n;
  EXPECT_EQ(got.per_visit[5], "000000555");
  EXPECT_EQ(got.per_unit[5], "000000000");
}

TEST(RevenueRates, SelectedRateMustBeNineDigits) {
  FixtureTables t;
  for (int line = 1; line <= 6; ++line) t.rev_fixture_row(line, "20170101");
  t.rev->entry(2).tb_rev_udoll_rate_nrural.assign_chars("00001.234");  // line 2, unit rate
  t.rev->entry(4).tb_rev_doll_rate_rural.assign_chars("00001234 ");    // not chosen for 10180
  t.rev->entry(5).tb_rev_doll_rate_nrural.assign_chars("00001234 ");   // blank last: a 0
  Rates got = look_up(t, standard_claim_2017());
  EXPECT_EQ(got.rtc, "80");
  EXPECT_EQ(got.per_visit[1], "000000555");
  t.rev->entry(2).tb_rev_udoll_rate_nrural.assign_chars("000001234");
  got = look_up(t, standard_claim_2017());
  EXPECT_EQ(got.rtc, "00");
  // A blank in the last place passes and is stored as a zero: "00001234 " becomes "000012340".
  EXPECT_EQ(got.per_visit[4], "000012340");
}

}  // namespace
}  // namespace quorvelin
