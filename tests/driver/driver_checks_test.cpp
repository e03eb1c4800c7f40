/*
 * Prices claims through the whole driver, or calls check_claim alone, to pin down which check ends
 * a claim, with which return code, and which fields it has changed by then. A claim that passes
 * the checks goes on to the wage area, the weights and the revenue rates before a calculator is
 * chosen, so a failure in any of these leaves the calculator's name empty. Return codes such as 05
 * and 06 come from the calculator and mean that the claim got that far.
 */
#include <gtest/gtest.h>

#include "driver/calculator_modules.hpp"
#include "driver/claim_checks.hpp"
#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::FixtureTables;
using testing::PricingAreas;
using testing::set_field;
using testing::standard_claim_2017;

// Google Test builds a new object for each test, so no test sees the hold records of another.
// Within one test the areas carry over from claim to claim.
class DriverChecks : public ::testing::Test {
 protected:
  FixtureTables tables = FixtureTables::standard();
  PricingAreas areas;
};

TEST_F(DriverChecks, WritesVersionResetsOutputsAndReachesTheCalculatorOf2017) {
  ClaimRecord claim = standard_claim_2017().claim();
  set_field(claim, "hha_total_payment", "000999999");  // left from a claim priced before
  // With the area full of x, the code and wage index read back below must have been written during
  // this call, and an x that remains marks a byte the driver left alone.
  std::memset(&areas.hold_cbsa, 'x', sizeof(areas.hold_cbsa));
  DriverOutcome outcome = areas.price(tables, claim);
  EXPECT_EQ(areas.version.driver_version.view(), "D2017.0");
  EXPECT_EQ(areas.version.calculator_version.view(), "C2017.0");
  EXPECT_EQ(outcome.calculator, "HHCAL170");
  EXPECT_FALSE(outcome.calculator_missing);
  EXPECT_EQ(field(claim, "hha_rtc"), "00");
  EXPECT_NE(field(claim, "hha_total_payment"), "000999999");  // priced anew by the calculator
  EXPECT_EQ(areas.hold_cbsa.hold_cbsa.view(), "10180");
  EXPECT_EQ(areas.hold_cbsa.hold_cbsa_wageind.view(), "008100");
  EXPECT_EQ(areas.hold_cbsa.filler_19.bytes[0], 'x');  // bytes 19 to 23 are not the driver's
}

// Changes to the standard claim as pairs of field name and value, applied in order, and the return
// code expected after pricing.
struct CheckCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> fields;
  const char* rtc;
};

// Each case changes the standard final claim; a claim that fails stops at its check and is
// priced by no calculator.
TEST_F(DriverChecks, BillTypeDatesAndCodes) {
  // The same missing case-mix code ends in 75 on a final claim with enough visits and in 70 on an
  // initial payment, so the bill type matters in the cases below. An admission date may lie before
  // the from date but not after it.
  const std::vector<CheckCase> cases = {
      {"bill type 321", {{"hha_tob", "321"}}, "10"},
      {"bill type in lower case", {{"hha_tob", "32g"}}, "10"},
      {"final claim 33H", {{"hha_tob", "33H"}}, "00"},
      {"first day of the rules",
       {{"hha_serv_from_date", "20001001"},
        {"hha_admit_date", "20001001"},
        {"hha_serv_thru_date", "20001001"}},
       "30"},  // passes the date checks; no wage area of 2000 is ever loaded
      {"from date a day early",
       {{"hha_serv_from_date", "20000930"}, {"hha_admit_date", "20000930"}},
       "40"},
      {"blank from date", {{"hha_serv_from_date", ""}}, "40"},
      {"blank through date", {{"hha_serv_thru_date", ""}}, "40"},
      {"blank admission date", {{"hha_admit_date", ""}}, "40"},
      {"admission a day after the from date", {{"hha_admit_date", "20170302"}}, "40"},
      {"admission before the from date", {{"hha_admit_date", "20170101"}}, "00"},
      {"through date before the from date",
       {{"hha_serv_from_date", "20170420"},
        {"hha_admit_date", "20170420"},
        {"hha_serv_thru_date", "20170410"}},
       "00"},
      {"final claim, 12 visits, no case-mix code", {{"hha_hrg_input_code_1", ""}}, "75"},
      {"initial payment without a case-mix code",
       {{"hha_tob", "322"}, {"hha_hrg_input_code_1", ""}},
       "70"},
      {"final claim with a blank revenue code", {{"hha_revenue_code_4", ""}}, "85"},
  };
  for (const CheckCase& c : cases) {
    ClaimBuilder builder = standard_claim_2017();
    for (const auto& [name, value] : c.fields) builder.set(name, value);
    ClaimRecord claim = builder.claim();
    DriverOutcome outcome = areas.price(tables, claim);
    EXPECT_EQ(field(claim, "hha_rtc"), c.rtc) << c.what;
    // Holds for this table only, where 00 is the one code expected from a calculator. A case that
    // expects 05 or 06 would break the comparison, since those claims reach a calculator too.
    EXPECT_EQ(outcome.calculator.empty(), std::string(c.rtc) != "00") << c.what;
  }
}

TEST_F(DriverChecks, RejectedBillTypeLeavesVisitTotalsZero) {
  ClaimRecord claim = standard_claim_2017().set("hha_tob", "321").claim();
  // An old total makes the reset visible: the bill type stops the claim, yet the 42 visits must
  // not remain in it.
  set_field(claim, "hha_total_visits", "00042");
  areas.price(tables, claim);
  EXPECT_EQ(field(claim, "hha_rtc"), "10");
  EXPECT_EQ(field(claim, "hha_therapy_visits"), "00000");
  EXPECT_EQ(field(claim, "hha_total_visits"), "00000");
}

TEST_F(DriverChecks, VisitsThatAreNotDigitsCountAsZero) {
  ClaimRecord claim = standard_claim_2017().visits({10, 2, 3, 4, 5, 6}).claim();
  set_field(claim, "hha_revenue_qty_cov_visits_1", "01X");
  set_field(claim, "hha_revenue_qty_cov_visits_5", " 5 ");
  set_field(claim, "hha_revenue_qty_outl_units_2", "0012 ");
  set_field(claim, "hha_revenue_qty_outl_units_3", "00120");
  // Calls the check directly, because a calculator run afterwards would handle the visit totals
  // again and hide what the check wrote.
  ASSERT_TRUE(check_claim(claim));
  EXPECT_EQ(field(claim, "hha_revenue_qty_cov_visits_1"), "000");
  EXPECT_EQ(field(claim, "hha_revenue_qty_cov_visits_5"), "000");
  EXPECT_EQ(field(claim, "hha_revenue_qty_outl_units_2"), "00000");
  EXPECT_EQ(field(claim, "hha_revenue_qty_outl_units_3"), "00120");
  EXPECT_EQ(field(claim, "hha_therapy_visits"), "00005");
  EXPECT_EQ(field(claim, "hha_total_visits"), "00015");
}

TEST_F(DriverChecks, LargestVisitTotalsFit) {
  ClaimRecord claim = standard_claim_2017().visits({999, 999, 999, 999, 999, 999}).claim();
  ASSERT_TRUE(check_claim(claim));
  // 3 * 999 = 2997 and 6 * 999 = 5994. The sums need four digits although each line holds three,
  // and the total fields have five.
  EXPECT_EQ(field(claim, "hha_therapy_visits"), "02997");
  EXPECT_EQ(field(claim, "hha_total_visits"), "05994");
}

TEST_F(DriverChecks, BlankCaseMixCodeNeedsFiveVisitsForSeventyFive) {
  // 1 + 1 + 0 + 2 = 4 visits here and 5 in the second claim, one on each side of the limit. The
  // weight 012345 is set beforehand to show that a blank first entry leaves it as it was.
  ClaimRecord four =
      standard_claim_2017().set("hha_hrg_input_code_1", "").visits({1, 1, 0, 2, 0, 0}).claim();
  set_field(four, "hha_hrg_wgts_1", "012345");
  DriverOutcome outcome = areas.price(tables, four);
  EXPECT_EQ(field(four, "hha_rtc"), "06");    // paid per visit by the calculator
  EXPECT_EQ(outcome.calculator, "HHCAL170");  // the weight lookup stopped at the blank entry
  EXPECT_EQ(field(four, "hha_hrg_wgts_1"), "012345");

  ClaimRecord five =
      standard_claim_2017().set("hha_hrg_input_code_1", "").visits({1, 1, 0, 2, 1, 0}).claim();
  outcome = areas.price(tables, five);
  EXPECT_EQ(field(five, "hha_rtc"), "75");
  EXPECT_TRUE(outcome.calculator.empty());
}

TEST_F(DriverChecks, InitialPaymentWithBlankRevenueCodesGetsNoRates) {
  ClaimBuilder builder = standard_claim_2017();
  builder.set("hha_tob", "322");
  // The 777 in each rate line must survive the pricing, which proves that no rate was looked up or
  // cleared. A final claim with a blank revenue code would end in 85 instead.
  for (int n = 1; n <= 6; ++n) {
    builder.set(testing::line_field("hha_revenue_code", n), "");
    builder.set(testing::line_field("hha_revenue_doll_rate", n), "000000777");
  }
  ClaimRecord claim = builder.claim();
  DriverOutcome outcome = areas.price(tables, claim);
  EXPECT_EQ(field(claim, "hha_rtc"), "05");  // the calculator's 60% initial payment
  EXPECT_EQ(outcome.calculator, "HHCAL170");
  // The driver totalled the visits; the calculator prepares the claim itself and zeroes them,
  // and only final-claim pricing posts them again.
  EXPECT_EQ(field(claim, "hha_therapy_visits"), "00000");
  EXPECT_EQ(field(claim, "hha_total_visits"), "00000");
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(field(claim, testing::line_field("hha_revenue_doll_rate", n)), "000000777") << n;
}

// The MSA areas of the claims before 2006 are never loaded, so those claims end with "30".
TEST_F(DriverChecks, ThroughDatesBefore2006UseTheEmptyMsaTable) {
  // The last day that uses the MSA table, which the fixture fills with zero bytes, so no area can
  // be found.
  ClaimRecord claim = standard_claim_2017()
                          .set("hha_serv_from_date", "20051201")
                          .set("hha_admit_date", "20051201")
                          .set("hha_serv_thru_date", "20051231")
                          .claim();
  DriverOutcome outcome = areas.price(tables, claim);
  EXPECT_EQ(field(claim, "hha_rtc"), "30");
  EXPECT_TRUE(outcome.calculator.empty());

  // The same record is priced again one day later, with the 30 of the first run still in it. It
  // now finds the wage index row of 20060101, and the outcome names the calculator for that date.
  set_field(claim, "hha_serv_thru_date", "20060101");
  outcome = areas.price(tables, claim);
  EXPECT_EQ(areas.hold_cbsa.hold_cbsa_effdate.view(), "20060101");
  EXPECT_EQ(outcome.calculator, "HHCAL066");
}

}  // namespace
}  // namespace quorvelin
