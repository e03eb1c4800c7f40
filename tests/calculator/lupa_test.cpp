#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calculator/pricing_call.hpp"
#include "calculator_case.hpp"
#include "exact_reference.hpp"
#include "records/amounts.hpp"

namespace quorvelin::testing {
namespace {

struct AddOnCase {
  const char* what;
  const char* e1;  // earliest dates of lines 1, 3 and 4, as characters
  const char* e3;
  const char* e4;
  std::function<void(CalculatorCase&)> setup;
  // This is the line picked by date, before eligibility is decided, so it can be 1 while the
  // add-on is 0.00, as in the later episode case.
  int line;  // chosen add-on line, 0 for none
  const char* add_on;
  const char* total;
  const char* rtc;
};

void none(CalculatorCase&) {}

TEST(LupaAddOn, LineChoiceTiesAndEligibility) {
  const std::vector<AddOnCase> cases = {
      {"physical therapy earliest", "20170110", "20170111", "20170112", none, 1, "103.88", "711.13",
       "14"},
      {"speech pathology earliest", "20170111", "20170110", "20170112", none, 3, "105.59", "712.84",
       "14"},
      {"skilled nursing earliest", "20170112", "20170111", "20170110", none, 4, "119.87", "727.12",
       "14"},
      {"all three equal: skilled nursing", "20170110", "20170110", "20170110", none, 4, "119.87",
       "727.12", "14"},
      {"therapy ties nursing: nursing", "20170110", "20170111", "20170110", none, 4, "119.87",
       "727.12", "14"},
      {"speech ties nursing: nursing", "20170111", "20170110", "20170110", none, 4, "119.87",
       "727.12", "14"},
      {"therapy ties speech: therapy", "20170110", "20170110", "20170111", none, 1, "103.88",
       "711.13", "14"},
      {"therapy ties speech later than nursing", "20170111", "20170111", "20170110", none, 4,
       "119.87", "727.12", "14"},
      {"missing dates are not earliest", "00000000", "20170110", "00000000", none, 3, "105.59",
       "712.84", "14"},
      {"blank dates are missing", "        ", "        ", "20170110", none, 4, "119.87", "727.12",
       "14"},
      {"all three missing", "00000000", "00000000", "00000000", none, 0, "0.00", "607.25", "06"},
      {"all three 99999999", "99999999", "99999999", "99999999", none, 0, "0.00", "607.25", "06"},
      {"a missing date is earlier than 99999999", "00000000", "00000000", "99999999", none, 1,
       "103.88", "711.13", "14"},
      {"later episode", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_admit_date", "20161201"); }, 1, "0.00", "607.25", "06"},
      {"group 3", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_hrg_output_code_1", "3AFKS"); }, 1, "0.00", "607.25",
       "06"},
      {"group 5", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_hrg_output_code_1", "5AFKS"); }, 1, "0.00", "607.25",
       "06"},
      {"group 2", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_hrg_output_code_1", "2AFKS"); }, 1, "103.88", "711.13",
       "14"},
      {"source code B", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_add_on_source_code", "B"); }, 1, "0.00", "607.25", "06"},
      {"source code C", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_add_on_source_code", "C"); }, 1, "0.00", "607.25", "06"},
      {"source code A", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_add_on_source_code", "A"); }, 1, "103.88", "711.13",
       "14"},
      {"episode timing 2", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_episode_timing", "2"); }, 1, "0.00", "607.25", "06"},
      {"episode timing 1", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_episode_timing", "1"); }, 1, "103.88", "711.13", "14"},
      {"earliest line without visits still gets the add-on", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_revenue_qty_cov_visits_1", "0"); }, 1, "103.88", "556.08",
       "14"},
      {"no visits at all", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) {
         for (int n = 1; n <= 6; ++n) c.set("hha_revenue_qty_cov_visits_" + std::to_string(n), "0");
       },
       1, "0.00", "0.00", "06"},
      {"no per-visit rate on the chosen line", "20170110", "20170111", "20170112",
       [](CalculatorCase& c) { c.set("hha_revenue_doll_rate_1", "0"); }, 1, "0.00", "452.20", "06"},
  };
  for (const AddOnCase& e : cases) {
    CalculatorCase c = lupa_case();
    c.raw("hha_revenue_earliest_date_1", e.e1).raw("hha_revenue_earliest_date_3", e.e3);
    c.raw("hha_revenue_earliest_date_4", e.e4);
    // Runs after the dates are written, so a case can change any field of the finished claim, the
    // dates included.
    e.setup(c);
    c.price();
    EXPECT_EQ(c.trace.lupa.add_on_line, e.line) << e.what;
    const int paid_line = e.line == 0 ? 1 : e.line;
    for (int n : {1, 3, 4}) {
      const std::string expected = n == paid_line ? e.add_on : "0.00";
      EXPECT_EQ(c.get("hha_revenue_add_on_visit_amt_" + std::to_string(n)), expected)
          << e.what << " line " << n;
    }
    EXPECT_EQ(c.get("hha_total_payment"), e.total) << e.what;
    EXPECT_EQ(c.get("hha_rtc"), e.rtc) << e.what;
    EXPECT_EQ(c.get("hha_outlier_payment"), "0.00") << e.what;
    EXPECT_EQ(c.get("hha_hrg_pay_1"), "0.00") << e.what;
  }
}

TEST(LupaAddOn, LineAmountsOfTheFirstEpisode) {
  CalculatorCase c = lupa_case();
  c.price();
  const char* costs[] = {"155.05", "0.00", "168.52", "283.68", "0.00", "0.00"};
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(c.get("hha_revenue_cost_" + std::to_string(n + 1)), costs[n]) << n + 1;
    EXPECT_EQ(c.trace.lupa.line_cost[n].to_string(), costs[n]) << n + 1;
  }
  EXPECT_EQ(c.trace.lupa.visit_amount[3].to_string(), "283.68");
  EXPECT_EQ(c.trace.lupa.add_on_unadjusted.to_string(), "103.88");
  EXPECT_EQ(c.trace.lupa.add_on_adjusted.to_string(), "103.88");
}

// The index multiplies only the labor half, so 103.88 at 0.8000 becomes 87.57 and not the 83.10 of
// a plain product. The unadjusted amount stays in the trace as 103.88.
TEST(LupaAddOn, WageIndexAdjustsTheAddOnAfterTheCodeIsChosen) {
  CalculatorCase c = lupa_case();
  c.wage_index("0.8000").price();
  EXPECT_EQ(c.get("hha_revenue_add_on_visit_amt_1"), "87.57");
  EXPECT_EQ(c.trace.lupa.add_on_unadjusted.to_string(), "103.88");
  EXPECT_EQ(c.get("hha_rtc"), "14");
}

// A blank date or 29990101 is written back as zeros, while 99999999 comes back unchanged. A change
// to how missing dates are marked during the comparison must keep these output values.
TEST(LupaAddOn, DateMarkersComeBackAsZeros) {
  struct DateCase {
    const char* in[3];  // lines 1, 3 and 4
    const char* out[3];
  };
  const DateCase cases[] = {
      {{"00000000", "20170110", "00000000"}, {"00000000", "20170110", "00000000"}},
      {{"        ", "        ", "20170110"}, {"00000000", "00000000", "20170110"}},
      {{"29990101", "20170110", "29990101"}, {"00000000", "20170110", "00000000"}},
      {{"00000000", "00000000", "00000000"}, {"00000000", "00000000", "00000000"}},
      {{"99999999", "00000000", "99999999"}, {"99999999", "00000000", "99999999"}},
  };
  const int lines[] = {1, 3, 4};
  for (const DateCase& d : cases) {
    CalculatorCase c = lupa_case();
    for (int i = 0; i < 3; ++i)
      c.raw("hha_revenue_earliest_date_" + std::to_string(lines[i]), d.in[i]);
    c.price();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(c.get("hha_revenue_earliest_date_" + std::to_string(lines[i])), d.out[i])
          << d.in[0] << "/" << d.in[1] << "/" << d.in[2] << " line " << lines[i];
  }
}

// The return code follows the add-on this claim was given, not a value the record carried in
// or the amount cut to five digits (1000.00 used to read as zero there and gave "06").
TEST(LupaAddOn, ReturnCodeFollowsTheAmountGiven) {
  CalculatorCase carried_in = lupa_case();
  carried_in.set("hha_add_on_payment", "50.00").set("hha_revenue_doll_rate_1", "0").price();
  EXPECT_EQ(carried_in.get("hha_rtc"), "06");

  CalculatorCase thousand = lupa_case();
  thousand.set("hha_revenue_doll_rate_1", "1492.54").price();  // x 0.6700 = 999.9988
  EXPECT_EQ(thousand.get("hha_revenue_add_on_visit_amt_1"), "1000.00");
  EXPECT_EQ(thousand.get("hha_rtc"), "14");
}

// The visit amounts step on its own, with the counts the final claim reads first.
PricingCall call_on(CalculatorCase& c) {
  // Static, so that it outlives this function in case the returned call refers to it. The call
  // also holds a pointer to c.trace, so c must outlive the call.
  static const ClaimFacts urban{};
  PricingCall call{c.claim, c.rules,
                   urban,   claim_wage_index(amount_of(c.wage.hold_cbsa_wageind), c.rules.rates),
                   c.units, &c.trace,
                   {},      {}};
  // The counts are filled in after the call is built and before a pricing step runs, because the
  // step is called here without the final claim code that would supply them.
  call.counts = clean_and_total_visits(c.claim);
  return call;
}

struct VisitAmountCase {
  const char* what;
  const char* wage_index;
  int line;
  const char* visits;
  const char* rate;
  // It is written straight into the claim's add-on field, since the add-on step does not run in
  // this test.
  const char* add_on;  // unadjusted add-on left by the add-on step
  const char* cost;
  const char* add_on_after;
};

TEST(LupaVisitAmounts, WageAdjustedPerLine) {
  const VisitAmountCase cases[] = {
      {"halves rounded apart", "1.0000", 1, "3", "100.00", "0", "300.01", "0.00"},
      {"wage index 0.8567", "0.8567", 1, "2", "155.05", "0", "275.20", "0.00"},
      {"add-on on therapy line", "0.8567", 1, "0", "0", "131.04", "0.00", "116.29"},
      {"add-on field of line 2 is left alone", "0.8567", 2, "0", "0", "131.04", "0.00", "131.04"},
      {"add-on on nursing line", "1.2345", 4, "0", "0", "141.84", "0.00", "167.97"},
  };
  for (const VisitAmountCase& e : cases) {
    CalculatorCase c;
    c.wage_index(e.wage_index);
    const std::string n = std::to_string(e.line);
    c.set("hha_revenue_qty_cov_visits_" + n, e.visits).set("hha_revenue_doll_rate_" + n, e.rate);
    c.set("hha_revenue_add_on_visit_amt_" + n, e.add_on);
    PricingCall call = call_on(c);
    price_lupa_visit_amounts(call);
    EXPECT_EQ(c.get("hha_revenue_cost_" + n), e.cost) << e.what;
    EXPECT_EQ(c.get("hha_revenue_add_on_visit_amt_" + n), e.add_on_after) << e.what;
  }
}

// 999 x 9999999.99 = 9989999990.01. Nine digits with two decimals leave seven before the point, so
// the leading 998 is dropped and 9999990.01 remains.
TEST(LupaVisitAmounts, ProductKeepsItsLastNineDigits) {
  CalculatorCase c;
  c.set("hha_revenue_qty_cov_visits_1", "999").set("hha_revenue_doll_rate_1", "9999999.99");
  PricingCall call = call_on(c);
  price_lupa_visit_amounts(call);
  EXPECT_EQ(c.trace.lupa.visit_amount[0].to_string(), "9999990.01");
}

// Low-utilisation claims against the same pricing in exact arithmetic: rates up to the widest
// their fields hold (visit amounts beyond nine digits), wage indexes up to the widest (where the
// adjustment takes its exact path), the add-on on each of its three lines or on none.
TEST(LupaVisitAmounts, AmountsAreThoseOfExactArithmetic) {
  using Cents = WorkNumber<9, 2>;
  // The fixed seed repeats the same claims on every run, so the n printed with a failure leads
  // back to the same claim.
  std::mt19937_64 random(6266);
  // Returns zero and the widest value about one time in six each, and otherwise a value from 0 to
  // widest, so both ends of a field turn up often.
  auto pick = [&](long long widest) {
    const long long r = static_cast<long long>(random() % 6);
    return r == 0 ? 0 : (r == 1 ? widest : static_cast<long long>(random() % (widest + 1)));
  };
  const int add_on_lines[] = {0, 2, 3};
  const Decimal factors[] = {Decimal::parse("0.6700"), Decimal::parse("0.6266"),
                             Decimal::parse("0.8451")};
  for (int n = 0; n < 3000; ++n) {
    CalculatorCase c = lupa_case();
    // One claim in four draws from the whole field, up to 99.9999; the others stay between 0.5000
    // and 2.0000.
    const Decimal wage_index(random() % 4 == 0 ? pick(999999) : 5000 + pick(15000), 4);
    c.wage.hold_cbsa_wageind.store(wage_index);
    // The six counts share four visits, so the total cannot reach five and the claim stays on the
    // per-visit path. A total of zero is possible and is covered by the checks below.
    int visits_left = 4;
    for (int line = 1; line <= kRevenueLines; ++line) {
      const int visits = static_cast<int>(random() % (visits_left + 1));
      visits_left -= visits;
      c.set("hha_revenue_qty_cov_visits_" + std::to_string(line), std::to_string(visits));
      c.set("hha_revenue_doll_rate_" + std::to_string(line),
            Decimal(pick(999'999'999), 2).to_string());
    }
    const int chosen = static_cast<int>(random() % 3);
    // The date has to come before those lupa_case gives the other two lines, or a different line
    // would take the add-on.
    c.set("hha_revenue_earliest_date_" + std::to_string(add_on_lines[chosen] + 1), "20170101");
    c.price();
    Decimal expected_total = Decimal::of(0);
    for (int line = 0; line < kRevenueLines; ++line) {
      const RevenueLine& l = c.claim.hha_revenue_data[line];
      // Cents cuts the product to nine digits here, before the wage adjustment. Adjusting the full
      // product first would give a different cost for wide rates.
      const Cents visit_amount =
          Decimal::of(l.hha_revenue_qty_cov_visits.whole()) * l.hha_revenue_doll_rate.value();
      Unsigned<9, 2> cost;
      // The expected cost goes through a nine-digit field of its own, so the views can be compared
      // character by character.
      cost.store(wage_adjust_exact(visit_amount, wage_index).total());
      EXPECT_EQ(c.trace.lupa.visit_amount[line].to_string(), visit_amount.value().to_string());
      EXPECT_EQ(l.hha_revenue_cost.view(), cost.view()) << n << " " << line;
      // Adds the cost as stored, not the wider adjusted amount. The sum itself is kept in full and
      // fitted to nine digits only when it is stored as the total.
      expected_total = expected_total + cost.value();
    }
    const bool visits = c.claim.hha_outputs.hha_total_visits.whole() > 0;
    const RevenueLine& add_on_line = c.claim.hha_revenue_data[add_on_lines[chosen]];
    Unsigned<9, 2> add_on;
    add_on.store((add_on_line.hha_revenue_doll_rate.value() * factors[chosen]).round(2));
    // Expected even when the claim has no visits: the unadjusted add-on depends only on the rate
    // and the factor, and the visit total matters from the adjusted amount on.
    EXPECT_EQ(c.trace.lupa.add_on_unadjusted.to_string(), add_on.value().to_string()) << n;
    Unsigned<9, 2> adjusted;
    adjusted.store(visits ? wage_adjust_exact(add_on.value(), wage_index).total() : Decimal());
    EXPECT_EQ(add_on_line.hha_revenue_add_on_visit_amt.view(), adjusted.view()) << n;
    Unsigned<9, 2> total;
    total.store(expected_total + adjusted.value());
    EXPECT_EQ(c.claim.hha_outputs.hha_total_payment.view(), total.view()) << n;
    // The code depends on the unadjusted add-on and on there being visits. A zero rate on the
    // chosen line gives "06", while a rate of 0.01 still rounds to an add-on of 0.01 and gives
    // "14".
    EXPECT_EQ(c.get("hha_rtc"), visits && add_on.value().is_positive() ? "14" : "06") << n;
  }
}

}  // namespace
}  // namespace quorvelin::testing
