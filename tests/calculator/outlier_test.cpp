#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calculator_case.hpp"

namespace quorvelin::testing {
namespace {

// Imputed costs of 10000.00 and 6000.00 at wage index 1.0000.
void costs_of_16000(CalculatorCase& c) {
  c.set("hha_revenue_qty_outl_units_1", "200").unit_rate(1, "50.00");
  c.set("hha_revenue_qty_outl_units_4", "100").unit_rate(4, "60.00");
}

void one_unit_at(CalculatorCase& c, const char* rate) {
  c.set("hha_revenue_qty_outl_units_1", "1").unit_rate(1, rate);
}

void agency(CalculatorCase& c, const char* payment_total, const char* outlier_paid) {
  c.set("hha_agency_payment_total", payment_total).set("hha_agency_outlier_paid", outlier_paid);
}

struct OutlierCase {
  const char* what;
  std::function<void(CalculatorCase&)> setup;
  const char* threshold;
  const char* excess;
  const char* outlier;
  const char* total;
  const char* rtc;
};

TEST(OutlierPayment, ThresholdExcessLimitAndReturnCode) {
  const std::vector<OutlierCase> cases = {
      {"no outlier units", [](CalculatorCase&) {}, "4648.61", "-4648.61", "0.00", "3004.13", "00"},
      {"costs below the threshold",
       [](CalculatorCase& c) { c.set("hha_revenue_qty_outl_units_1", "10").unit_rate(1, "50.00"); },
       "4648.61", "-4148.60", "0.00", "3004.13", "00"},
      {"costs of 16000.00", costs_of_16000, "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"excess exactly zero", [](CalculatorCase& c) { one_unit_at(c, "4648.61"); }, "4648.61",
       "0.00", "0.00", "3004.13", "00"},
      {"excess of one cent", [](CalculatorCase& c) { one_unit_at(c, "4648.62"); }, "4648.61",
       "0.01", "0.01", "3004.14", "01"},
      {"excess of two cents", [](CalculatorCase& c) { one_unit_at(c, "4648.63"); }, "4648.61",
       "0.02", "0.02", "3004.15", "01"},
      {"no episode payment",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         c.set("hha_hrg_input_code_1", "");
       },
       "1644.48", "14355.52", "11484.42", "11484.42", "01"},
      {"limit leaves exactly nothing",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         agency(c, "100000.00", "918.89");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"limit exceeded by a cent withdraws the whole outlier",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         agency(c, "100000.00", "918.90");
       },
       "4648.61", "11351.39", "0.00", "3004.13", "02"},
      {"no agency outlier paid: no limit",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         agency(c, "100000.00", "0.00");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"no agency payment total: no limit",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         agency(c, "0.00", "918.90");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"tenth rounded up to the cent keeps the outlier",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         agency(c, "100000.05", "918.90");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"tenth rounded down withdraws it",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         agency(c, "100000.04", "918.90");
       },
       "4648.61", "11351.39", "0.00", "3004.13", "02"},
      {"partial episode of 31 days without outlier",
       [](CalculatorCase& c) { c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", "31"); },
       "3196.61", "-3196.61", "0.00", "1552.13", "09"},
      {"partial episode of 30 days with outlier",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", "30");
       },
       "3146.55", "12853.45", "10282.76", "11784.83", "11"},
      {"partial episode whose outlier is withdrawn",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", "30");
         agency(c, "100000.00", "9000.00");
       },
       "3146.55", "12853.45", "0.00", "1502.07", "02"},
      {"several entries without outlier",
       [](CalculatorCase& c) {
         c.entry(1, "1AFKS", "30", "1.0000");
         c.entry(2, "1AFKT", "30", "1.2000");
       },
       "4998.76", "-4998.76", "0.00", "3354.28", "07"},
      {"several entries with outlier",
       [](CalculatorCase& c) {
         c.entry(1, "1AFKS", "30", "1.0000");
         c.entry(2, "1AFKT", "30", "1.2000");
         costs_of_16000(c);
       },
       "4998.76", "11001.24", "8800.99", "12155.27", "08"},
      {"partial episode of several entries with outlier",
       [](CalculatorCase& c) {
         c.entry(1, "1AFKS", "20", "1.0000");
         c.entry(2, "1AFKT", "20", "1.2000");
         c.set("hha_pep_indicator", "Y").set("hha_pep_days", "40");
         costs_of_16000(c);
       },
       "3902.44", "12097.56", "9678.05", "11936.01", "13"},
  };
  for (const OutlierCase& e : cases) {
    CalculatorCase c;
    e.setup(c);
    c.price();
    EXPECT_TRUE(c.trace.outlier.computed) << e.what;
    EXPECT_EQ(c.trace.outlier.threshold.to_string(), e.threshold) << e.what;
    EXPECT_EQ(c.trace.outlier.excess.to_string(), e.excess) << e.what;
    EXPECT_EQ(c.get("hha_outlier_payment"), e.outlier) << e.what;
    EXPECT_EQ(c.get("hha_total_payment"), e.total) << e.what;
    EXPECT_EQ(c.get("hha_rtc"), e.rtc) << e.what;
  }
}

TEST(OutlierPayment, LineCostsAreStoredAndTraced) {
  CalculatorCase c;
  costs_of_16000(c);
  agency(c, "100000.00", "918.90");
  c.price();
  const OutlierTrace& t = c.trace.outlier;
  EXPECT_EQ(t.adjusted_loss.to_string(), "1644.48");
  EXPECT_EQ(t.episode_pay_total.to_string(), "3004.13");
  EXPECT_EQ(t.imputed_cost[0].to_string(), "10000.00");
  EXPECT_EQ(t.imputed_cost[3].to_string(), "6000.00");
  EXPECT_EQ(t.imputed_cost_total.to_string(), "16000.00");
  EXPECT_EQ(t.lines_costed, 6);
  EXPECT_EQ(t.outlier_before_limit.to_string(), "9081.11");
  EXPECT_TRUE(t.limit_applied);
  EXPECT_EQ(t.cap_amount.to_string(), "10000.00");
  EXPECT_EQ(t.cap_room.to_string(), "9081.10");
  EXPECT_EQ(t.cap_left.to_string(), "-0.01");
  EXPECT_TRUE(t.withdrawn);
  EXPECT_EQ(t.outlier_amount.to_string(), "0.00");
  EXPECT_EQ(c.trace.episode_type, 4);
  // The imputed costs come back even when no outlier is paid.
  EXPECT_EQ(c.get("hha_revenue_cost_1"), "10000.00");
  EXPECT_EQ(c.get("hha_revenue_cost_4"), "6000.00");
}

TEST(OutlierPayment, BlankRevenueCodeEndsTheCosting) {
  CalculatorCase c;
  for (int n = 1; n <= 6; ++n) {
    c.set("hha_revenue_qty_outl_units_" + std::to_string(n), "10");
    c.unit_rate(n, "10.00");
  }
  c.set("hha_revenue_code_3", "").price();
  EXPECT_EQ(c.trace.outlier.lines_costed, 2);
  EXPECT_EQ(c.get("hha_revenue_cost_1"), "100.01");  // 78.54 + 21.47
  EXPECT_EQ(c.get("hha_revenue_cost_2"), "100.01");
  for (int n = 3; n <= 6; ++n)
    EXPECT_EQ(c.get("hha_revenue_cost_" + std::to_string(n)), "0.00") << n;
}

TEST(OutlierPayment, LineProductKeepsItsLastNineDigits) {
  CalculatorCase c;
  c.set("hha_revenue_qty_outl_units_1", "99999").unit_rate(1, "1000.00").price();
  // 99,999,000.00 keeps 9,999,000.00, whose wage adjustment is 7852714.65 + 2146285.35
  EXPECT_EQ(c.trace.outlier.units_amount[0].to_string(), "9999000.00");
  EXPECT_EQ(c.get("hha_revenue_cost_1"), "9999000.00");
}

}  // namespace
}  // namespace quorvelin::testing
