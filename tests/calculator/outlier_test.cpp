/*
 * Prices claims through CalculatorCase and checks the outlier amounts both in the trace and in the
 * claim's output fields. Setup has to come before price(), because the trace and the fields are
 * read as that run left them. A table of worked cases covers the threshold, the agency limit and
 * the return code, and three single claims cover the costing of the lines. A random test then
 * repeats the arithmetic in Decimal and compares it step by step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calculator_case.hpp"
#include "exact_reference.hpp"

namespace quorvelin::testing {
namespace {

// Imputed costs of 10000.00 and 6000.00 at wage index 1.0000.
void costs_of_16000(CalculatorCase& c) {
  // 200 x 50.00 and 100 x 60.00. Both amounts split into labor and nonlabor shares without a
  // fraction of a cent (10000.00 gives 7853.50 + 2146.50), so no rounding cent disturbs the total.
  c.set("hha_revenue_qty_outl_units_1", "200").unit_rate(1, "50.00");
  c.set("hha_revenue_qty_outl_units_4", "100").unit_rate(4, "60.00");
}

// With a single unit the line amount is the rate itself, which lets a case place the excess to the
// cent: 4648.61 splits into 3650.79 + 997.82 and adds back to 4648.61.
void one_unit_at(CalculatorCase& c, const char* rate) {
  c.set("hha_revenue_qty_outl_units_1", "1").unit_rate(1, rate);
}

// Both figures feed the agency limit: a tenth of payment_total, less outlier_paid, is the room
// left for this claim's outlier. If either one is zero, no limit is applied.
void agency(CalculatorCase& c, const char* payment_total, const char* outlier_paid) {
  c.set("hha_agency_payment_total", payment_total).set("hha_agency_outlier_paid", outlier_paid);
}

// The amounts are compared as text, so they need their two decimals. The excess carries a sign and
// is negative when the costs stay below the threshold.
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
  // The row with costs of 16000.00 shows the chain: 1644.48 loss + 3004.13 episode payment =
  // 4648.61 threshold, 16000.00 - 4648.61 = 11351.39 excess, 80 percent of it rounds to 9081.11,
  // and adding 3004.13 gives 12085.24.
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
         // Without a code the episode payment is zero and the threshold falls to the loss amount
         // alone. 80 percent of 14355.52 is 11484.416, which rounds up to 11484.42 and is the
         // whole total.
         c.set("hha_hrg_input_code_1", "");
       },
       "1644.48", "14355.52", "11484.42", "11484.42", "01"},
      {"limit leaves exactly nothing",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         // 10000.00 - 918.89 leaves room for exactly 9081.11; nothing left over still counts as
         // within the limit.
         agency(c, "100000.00", "918.89");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"limit exceeded by a cent withdraws the whole outlier",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         // The room is 9081.10, one cent short. The outlier is not cut down to the room but
         // dropped, with return code 02.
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
         // A tenth of zero less 918.90 would leave negative room, so this row shows that a zero
         // total skips the limit instead of withdrawing the outlier.
         agency(c, "0.00", "918.90");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"tenth rounded up to the cent keeps the outlier",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         // The tenth is 10000.005, rounded to 10000.01, so the room is 9081.11 and just suffices.
         agency(c, "100000.05", "918.90");
       },
       "4648.61", "11351.39", "9081.11", "12085.24", "01"},
      {"tenth rounded down withdraws it",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         // The tenth is 10000.004, rounded to 10000.00, so the room is 9081.10.
         agency(c, "100000.04", "918.90");
       },
       "4648.61", "11351.39", "0.00", "3004.13", "02"},
      {"partial episode of 31 days without outlier",
       [](CalculatorCase& c) { c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", "31"); },
       "3196.61", "-3196.61", "0.00", "1552.13", "09"},
      {"partial episode of 30 days with outlier",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         // 3004.13 x 30/60 = 1502.065, rounded to 1502.07. Only the episode payment is prorated;
         // the 1644.48 stays whole, giving 3146.55.
         c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", "30");
       },
       "3146.55", "12853.45", "10282.76", "11784.83", "11"},
      {"partial episode whose outlier is withdrawn",
       [](CalculatorCase& c) {
         costs_of_16000(c);
         c.set("hha_pep_indicator", "Y").set("hha_hrg_no_of_days_1", "30");
         // Room of 1000.00 against an outlier of 10282.76. Code 02 takes the place of the partial
         // episode's own code, while the total remains the prorated 1502.07.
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
    // Expected in each row, including those that pay no outlier.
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
  // Lines without outlier units are costed too, at zero; hence six and not two.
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
  // The shares of 100.00 are 78.535 and 21.465. Each is rounded up on its own, so the cost is a
  // cent more than the amount.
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

// The outlier of random claims against the same pricing in exact arithmetic: units and rates
// up to the widest their fields hold (products beyond nine digits), wage indexes up to the
// widest (where the adjustment takes its exact path), and agency figures from zero up.
TEST(OutlierPayment, AmountsAreThoseOfExactArithmetic) {
  using Cents = WorkNumber<9, 2>;
  using Wide = WorkNumber<11, 2>;
  std::mt19937_64 random(80);
  // Gives zero and the widest value at least one time in six each, so that the edges come up
  // often; the other draws are uniform over both ends.
  auto pick = [&](long long widest) {
    const long long r = static_cast<long long>(random() % 6);
    return r == 0 ? 0 : (r == 1 ? widest : static_cast<long long>(random() % (widest + 1)));
  };
  for (int n = 0; n < 3000; ++n) {
    CalculatorCase c;
    // A quarter of the indexes range up to 99.9999, the rest from 0.5000 to 2.0000.
    const Decimal wage_index(random() % 4 == 0 ? pick(999999) : 5000 + pick(15000), 4);
    c.wage.hold_cbsa_wageind.store(wage_index);
    c.set("hha_hrg_wgts_1", Decimal(pick(999999), 4).to_string());
    c.set("hha_agency_payment_total", Decimal(pick(99'999'999'999), 2).to_string());
    c.set("hha_agency_outlier_paid", Decimal(pick(9'999'999'999), 2).to_string());
    for (int line = 1; line <= kRevenueLines; ++line) {
      if (random() % 2) continue;
      c.set("hha_revenue_qty_outl_units_" + std::to_string(line), std::to_string(pick(99999)));
      c.unit_rate(line, Decimal(pick(999'999'999), 2).to_string());
    }
    c.price();
    const OutlierTrace& t = c.trace.outlier;
    const Cents loss_adj = wage_adjust_exact(Decimal::parse("1644.48"), wage_index).total();
    // The episode payment is taken from the trace and not recomputed, so this test vouches only
    // for the steps that follow it.
    const Cents threshold = loss_adj.value() + t.episode_pay_total;
    Cents imputed;
    for (int line = 0; line < kRevenueLines; ++line) {
      const RevenueLine& l = c.claim.hha_revenue_data[line];
      // Storing into Cents keeps the low nine digits of the product. This has to happen before the
      // wage adjustment, which works on the shortened amount.
      const Cents units_amount = Decimal::of(l.hha_revenue_qty_outl_units.whole()) *
                                 c.units.wk_rev_doll_rate_units[line].value();
      const Cents cost = wage_adjust_exact(units_amount, wage_index).total();
      imputed = imputed.value() + cost.value();
      EXPECT_EQ(t.units_amount[line].to_string(), units_amount.value().to_string()) << n;
      EXPECT_EQ(t.imputed_cost[line].to_string(), cost.value().to_string()) << n;
      EXPECT_EQ(l.hha_revenue_cost.value(), cost.value().abs()) << n;
    }
    const Cents excess = imputed.value() - threshold.value();
    EXPECT_EQ(t.adjusted_loss.to_string(), loss_adj.value().to_string()) << n;
    EXPECT_EQ(t.threshold.to_string(), threshold.value().to_string()) << n;
    EXPECT_EQ(t.excess.to_string(), excess.value().to_string()) << n;
    Cents outlier;
    if (excess.value().is_positive()) {
      outlier = (excess.value() * Decimal::parse("0.80")).round(2);
      const Decimal paid = c.claim.hha_agency_outlier_paid.value();
      const Decimal payments = c.claim.hha_agency_payment_total.value();
      if (!paid.is_zero() && !payments.is_zero()) {
        // Payments of 999,999,999.99 have a tenth of 100,000,000.00, which nine digits cannot
        // hold; the cap and the room therefore need the wider type.
        const Wide cap = (payments * Decimal::parse("0.10")).round(2);
        const Wide room = cap.value() - paid;
        // Back to nine digits: the sign tested below is that of the narrowed number.
        const Cents left = room.value() - outlier.value();
        EXPECT_EQ(t.cap_amount.to_string(), cap.value().to_string()) << n;
        EXPECT_EQ(t.cap_room.to_string(), room.value().to_string()) << n;
        EXPECT_EQ(t.cap_left.to_string(), left.value().to_string()) << n;
        if (left.value().is_negative()) outlier = Decimal::of(0);
      }
    }
    // Without an excess the trace shows no outlier amount at all.
    const Decimal traced = excess.value().is_positive() ? outlier.value() : Decimal();
    EXPECT_EQ(t.outlier_amount.to_string(), traced.to_string()) << n;
    Unsigned<9, 2> total;
    // Storing into an unsigned nine-digit field lets a sum that is too wide lose the same high
    // digits as the claim's total.
    total.store(outlier.value() + t.episode_pay_total);
    EXPECT_EQ(c.claim.hha_outputs.hha_total_payment.view(), total.view()) << n;
  }
}

}  // namespace
}  // namespace quorvelin::testing
