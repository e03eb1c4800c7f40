/*
 * Checks the percentage paid at the start of an episode, from the weighted amount through its
 * labor and nonlabor halves and the supply amount to the payment. The tests fill in a claim, call
 * price(), and compare the claim's fields and the trace of the first entry as text. The
 * intermediate figures are checked as well as the payment, so a failure shows which step moved.
 */
#include <gtest/gtest.h>

#include <string>

#include "calculator_case.hpp"

namespace quorvelin::testing {
namespace {

struct InitialCase {
  const char* what;
  const char* indicator;
  const char* cbsa;
  // A date equal to the from date gives the 60% share and code "05"; the earlier 20161101 gives
  // 50% and "04".
  const char* admit_date;  // from date is 20170101
  const char* weight;
  const char* wage_index;
  const char* weighted;
  const char* labor;
  const char* nonlabor;
  const char* supply;
  const char* payment;
  const char* rtc;
};

TEST(InitialPercentagePayment, WorkedFigures) {
  const InitialCase cases[] = {
      {"first episode pays 60%", "0", "10180", "20170101", "1.0000", "1.0000", "2989.97", "2348.17",
       "641.80", "14.16", "1802.48", "05"},
      {"later episode pays 50%, half a cent rounds up", "0", "10180", "20161101", "1.0000",
       "1.0000", "2989.97", "2348.17", "641.80", "14.16", "1502.07", "04"},
      {"rural 999 area", "0", "99905", "20170101", "1.0000", "1.0000", "3079.67", "2418.62",
       "661.05", "14.59", "1856.56", "05"},
      {"listed rural area", "0", "50183", "20170101", "1.0000", "1.0000", "3079.67", "2418.62",
       "661.05", "14.59", "1856.56", "05"},
      {"no quality data", "2", "10180", "20170101", "1.0000", "1.0000", "2931.63", "2302.36",
       "629.27", "13.89", "1767.31", "05"},
      {"no quality data, rural", "2", "99905", "20170101", "1.0000", "1.0000", "3019.58", "2371.43",
       "648.15", "14.30", "1820.33", "05"},
      {"weight and wage index", "0", "10180", "20170101", "2.4222", "0.7471", "7242.31", "4249.32",
       "1554.56", "14.16", "3490.82", "05"},
      {"zero weight pays the share of the supply amount", "0", "10180", "20170101", "0.0000",
       "1.0000", "0.00", "0.00", "0.00", "14.16", "8.50", "05"},
  };
  for (const InitialCase& e : cases) {
    CalculatorCase c;
    c.set("hha_tob", "322").set("hha_init_pay_indicator", e.indicator).set("hha_cbsa", e.cbsa);
    c.set("hha_admit_date", e.admit_date).set("hha_hrg_wgts_1", e.weight);
    c.wage_index(e.wage_index).price();
    const EntryTrace& t = c.trace.entries[0];
    EXPECT_EQ(c.trace.path, PricingPath::kInitialPercentage) << e.what;
    EXPECT_EQ(t.weighted_amount.to_string(), e.weighted) << e.what;
    EXPECT_EQ(t.labor_amount.to_string(), e.labor) << e.what;
    EXPECT_EQ(t.nonlabor_amount.to_string(), e.nonlabor) << e.what;
    EXPECT_EQ(t.supply_amount.to_string(), e.supply) << e.what;
    EXPECT_EQ(c.get("hha_total_payment"), e.payment) << e.what;
    // The first entry's pay field carries the whole payment, so it must match the claim total in
    // each case.
    EXPECT_EQ(c.get("hha_hrg_pay_1"), e.payment) << e.what;
    EXPECT_EQ(t.payment.to_string(), e.payment) << e.what;
    EXPECT_EQ(c.get("hha_rtc"), e.rtc) << e.what;
  }
}

TEST(InitialPercentagePayment, IndicatorWithoutPayment) {
  // Indicators "1" and "3" are recognised but pay nothing ("03"); a letter, a blank or "4" is
  // rejected with "35".
  const std::pair<const char*, const char*> cases[] = {
      {"1", "03"}, {"3", "03"}, {"X", "35"}, {" ", "35"}, {"4", "35"}};
  for (auto [indicator, rtc] : cases) {
    CalculatorCase c;
    c.set("hha_tob", "332").raw("hha_init_pay_indicator", indicator).price();
    EXPECT_EQ(c.get("hha_rtc"), rtc) << indicator;
    EXPECT_EQ(c.get("hha_total_payment"), "0.00") << indicator;
    EXPECT_EQ(c.get("hha_hrg_pay_1"), "0.00") << indicator;
  }
}

TEST(InitialPercentagePayment, UsesOnlyTheFirstEntryAndNoVisits) {
  CalculatorCase c;
  // Visit totals already on the claim must be cleared: 10 and 3 go in and 00000 comes back for
  // both.
  c.set("hha_tob", "332").set("hha_total_visits", "10").set("hha_therapy_visits", "3");
  c.set("hha_hrg_input_code_2", "1AFKT").set("hha_hrg_output_code_2", "1AFKT");
  c.set("hha_hrg_wgts_2", "2.0000").set("hha_revenue_qty_outl_units_4", "500");
  c.unit_rate(4, "100.00").price();
  EXPECT_EQ(c.get("hha_total_payment"), "1802.48");
  EXPECT_EQ(c.get("hha_hrg_pay_2"), "0.00");
  EXPECT_EQ(c.get("hha_revenue_cost_4"), "0.00");
  EXPECT_EQ(c.get("hha_total_visits"), "00000");
  EXPECT_EQ(c.get("hha_therapy_visits"), "00000");
  EXPECT_EQ(c.get("hha_outlier_payment"), "0.00");
}

}  // namespace
}  // namespace quorvelin::testing
