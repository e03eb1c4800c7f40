/*
 * Prices whole claims through CalculatorCase and checks how the visit counts choose between the
 * per-visit path and the case-mix path, and which return code follows. Each test fills in claim
 * fields, calls price(), then reads the results back from the same claim by field name; the path
 * itself comes from the trace. Results are compared as text, so leading zeros and the two decimals
 * are part of what is expected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calculator_case.hpp"

namespace quorvelin::testing {
namespace {

void set_visits(CalculatorCase& c, std::vector<const char*> visits) {
  for (int n = 0; n < 6; ++n)
    c.raw("hha_revenue_qty_cov_visits_" + std::to_string(n + 1), visits[n]);
}

struct DispatchCase {
  const char* what;
  std::function<void(CalculatorCase&)> setup;
  const char* therapy;
  const char* total;
  PricingPath path;
  const char* rtc;
};

TEST(FinalClaimDispatch, VisitCountsChooseThePath) {
  const std::vector<DispatchCase> cases = {
      {"four visits are paid per visit",
       [](CalculatorCase& c) {
         set_visits(c, {"001", "000", "001", "002", "000", "000"});
       },
       "00002", "00004", PricingPath::kLowUtilisation, "06"},
      {"five visits are paid by case mix",
       [](CalculatorCase& c) {
         set_visits(c, {"001", "000", "001", "003", "000", "000"});
       },
       "00002", "00005", PricingPath::kCaseMix, "00"},
      {"no visits are paid per visit",
       [](CalculatorCase& c) {
         set_visits(c, {"000", "000", "000", "000", "000", "000"});
       },
       "00000", "00000", PricingPath::kLowUtilisation, "06"},
      {"a blank inside a count reads as no visits",
       [](CalculatorCase& c) {
         // "1 2" has to count as 0. Read as 12 it would bring the total to 16 and move the claim
         // to the case-mix path.
         set_visits(c, {"1 2", "000", "000", "004", "000", "000"});
       },
       "00000", "00004", PricingPath::kLowUtilisation, "06"},
      {"invalid partial-episode indicator on a case-mix claim",
       [](CalculatorCase& c) {
         set_visits(c, {"005", "005", "005", "006", "000", "000"});
         c.set("hha_pep_indicator", "X");
       },
       "00015", "00021", PricingPath::kCaseMix, "20"},
      {"invalid partial-episode indicator on a per-visit claim",
       [](CalculatorCase& c) {
         // The indicator that gives "20" on a case-mix claim leaves a per-visit claim at its usual
         // "06".
         set_visits(c, {"001", "000", "001", "002", "000", "000"});
         c.set("hha_pep_indicator", "X");
       },
       "00002", "00004", PricingPath::kLowUtilisation, "06"},
      {"61 case-mix days",
       [](CalculatorCase& c) {
         // 31 + 30 = 61, one day more than the 60 that the last case lets through.
         c.set("hha_hrg_no_of_days_1", "31").set("hha_hrg_no_of_days_2", "30");
       },
       "00000", "00010", PricingPath::kCaseMix, "16"},
      {"days of an entry without code count, a non-digit entry does not",
       [](CalculatorCase& c) {
         // 30 + 40 = 70 goes over the limit, while 30 alone would pass, so "16" shows that the
         // third entry was counted.
         c.set("hha_hrg_no_of_days_1", "30").raw("hha_hrg_no_of_days_2", "0A0");
         c.set("hha_hrg_no_of_days_3", "40");
       },
       "00000", "00010", PricingPath::kCaseMix, "16"},
      {"one entry of 60 days passes",
       [](CalculatorCase& c) { c.set("hha_hrg_no_of_days_1", "60"); }, "00000", "00010",
       PricingPath::kCaseMix, "00"},
  };
  for (const DispatchCase& e : cases) {
    CalculatorCase c;
    e.setup(c);
    c.price();
    EXPECT_EQ(c.get("hha_therapy_visits"), e.therapy) << e.what;
    EXPECT_EQ(c.get("hha_total_visits"), e.total) << e.what;
    EXPECT_EQ(c.trace.path, e.path) << e.what;
    EXPECT_EQ(c.get("hha_rtc"), e.rtc) << e.what;
  }
}

TEST(FinalClaimDispatch, RejectedCaseMixClaimIsNotPaid) {
  CalculatorCase c;
  c.set("hha_hrg_no_of_days_1", "61").set("hha_revenue_qty_outl_units_4", "100");
  c.unit_rate(4, "60.00").price();
  EXPECT_EQ(c.get("hha_rtc"), "16");
  EXPECT_EQ(c.get("hha_total_payment"), "0.00");
  EXPECT_EQ(c.get("hha_hrg_pay_1"), "0.00");
  EXPECT_EQ(c.get("hha_revenue_cost_4"), "0.00");
}

TEST(FinalClaimDispatch, NonNumericCountsComeBackAsZeros) {
  CalculatorCase c;
  c.raw("hha_revenue_qty_cov_visits_1", "0 1").raw("hha_revenue_qty_outl_units_1", "00A10");
  c.unit_rate(1, "50.00").price();
  EXPECT_EQ(c.get("hha_revenue_qty_cov_visits_1"), "000");
  EXPECT_EQ(c.get("hha_revenue_qty_outl_units_1"), "00000");
  EXPECT_EQ(c.get("hha_revenue_cost_1"), "0.00");
}

}  // namespace
}  // namespace quorvelin::testing
