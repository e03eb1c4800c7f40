/*
 * Prices claims through HHCAL170 and checks which return code comes back, which episode rate and
 * loss amount are chosen, and which bytes of the claim a call may change. The tests start from
 * CalculatorCase or lupa_case(), alter a few fields, price, and read the claim or the trace. Where
 * two claims are compared, the copy is taken before pricing, because pricing writes into the claim
 * itself. The helpers leave_stale_results and written_fields both list output fields by name, so a
 * new output of the calculator has to be added to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "calculator/hhcal170.hpp"
#include "calculator_case.hpp"
#include "records/claim_fields.hpp"

namespace quorvelin::testing {
namespace {

// One change to the default claim and the return code expected after pricing. The description is
// printed on failure, since several rows share a code and the code alone would not tell them
// apart.
struct EditCase {
  const char* what;
  std::function<void(CalculatorCase&)> setup;
  const char* rtc;
};

// The first row breaks two edits at once, with an admission after the from date and bill type 111,
// and expects 40; bill type 111 alone gives 10. If the two edits changed places, the first row
// would return 10 as well.
TEST(CalculatorEdits, FirstFailingEditSetsTheReturnCode) {
  const std::vector<EditCase> cases = {
      {"admission after from date comes before the bill type",
       [](CalculatorCase& c) { c.set("hha_tob", "111").set("hha_admit_date", "20170102"); }, "40"},
      {"unknown bill type 111", [](CalculatorCase& c) { c.set("hha_tob", "111"); }, "10"},
      {"unknown bill type 32A", [](CalculatorCase& c) { c.set("hha_tob", "32A"); }, "10"},
      {"initial bill without case-mix code",
       [](CalculatorCase& c) { c.set("hha_tob", "322").set("hha_hrg_input_code_1", ""); }, "70"},
      {"final claim without case-mix code is priced with nothing",
       [](CalculatorCase& c) { c.set("hha_hrg_input_code_1", ""); }, "00"},
      {"final claim without first revenue code",
       [](CalculatorCase& c) { c.set("hha_revenue_code_1", ""); }, "85"},
      {"partial episode of several entries with days 000",
       [](CalculatorCase& c) {
         // The second input code is what turns the claim into one of several entries; the
         // partial-episode days are not set, so they stay as the constructor left them.
         c.set("hha_hrg_input_code_2", "1AFKS").set("hha_pep_indicator", "Y");
       },
       "15"},
      {"partial episode of several entries with days 0A0",
       [](CalculatorCase& c) {
         c.set("hha_hrg_input_code_2", "1AFKS").set("hha_pep_indicator", "Y");
         // Written with raw() because set() takes a decimal value for a number field, and 0A0 is
         // not one. The edit treats it like 000.
         c.raw("hha_pep_days", "0A0");
       },
       "15"},
      {"partial episode of several entries with days 030",
       [](CalculatorCase& c) {
         c.set("hha_hrg_input_code_2", "1AFKS").set("hha_pep_indicator", "Y");
         c.set("hha_pep_days", "30").set("hha_hrg_no_of_days_1", "20");
       },
       "12"},
      {"several entries, not partial: days 000 do not matter",
       [](CalculatorCase& c) {
         c.set("hha_hrg_input_code_2", "1AFKS").set("hha_hrg_no_of_days_1", "30");
       },
       "07"},
  };
  for (const EditCase& e : cases) {
    // A new case for each row, so neither the changes nor the results of one row reach the next.
    CalculatorCase c;
    e.setup(c);
    c.price();
    EXPECT_EQ(c.get("hha_rtc"), e.rtc) << e.what;
  }
}

// The figures expected for one indicator and area. Both depend on the same two inputs: each loss
// amount is 0.55 of the episode rate beside it, rounded to cents, as in 0.55 * 2989.97 = 1644.48.
struct RateCase {
  const char* indicator;
  const char* cbsa;
  const char* episode_rate;
  const char* loss_amount;
};

// Indicators 0 and 1 select 2989.97; 2, 3, a blank and an unknown letter fall to 2931.63. A rural
// area raises either rate by 3 percent: 2989.97 * 1.03 = 3079.67 and 2931.63 * 1.03 = 3019.58.
// Code 999AB counts as rural because the first three characters decide, whereas 50184 and 50003
// are close to rural codes but get the urban rate.
TEST(CalculatorRateSelection, ByQualityDataIndicatorAndRuralArea) {
  const RateCase cases[] = {
      {"0", "10180", "2989.97", "1644.48"}, {"1", "10180", "2989.97", "1644.48"},
      {"0", "50184", "2989.97", "1644.48"},  // not a listed rural code
      {"1", "99905", "3079.67", "1693.82"}, {"0", "50183", "3079.67", "1693.82"},
      {"2", "10180", "2931.63", "1612.40"}, {" ", "10180", "2931.63", "1612.40"},
      {"X", "10180", "2931.63", "1612.40"}, {"2", "99905", "3019.58", "1660.77"},
      {"3", "50183", "3019.58", "1660.77"}, {"2", "999AB", "3019.58", "1660.77"},
      {"2", "50003", "2931.63", "1612.40"},
  };
  for (const RateCase& r : cases) {
    CalculatorCase c;
    c.raw("hha_init_pay_indicator", r.indicator).set("hha_cbsa", r.cbsa).price();
    EXPECT_EQ(c.trace.episode_rate.to_string(), r.episode_rate) << r.indicator << r.cbsa;
    EXPECT_EQ(c.trace.outlier.loss_amount.to_string(), r.loss_amount) << r.indicator << r.cbsa;
  }
}

TEST(CalculatorRateSelection, WageAdjustmentOfTheFullRate) {
  CalculatorCase c;
  c.price();
  EXPECT_EQ(c.trace.entries[0].labor_amount.to_string(), "2348.17");
  EXPECT_EQ(c.trace.entries[0].nonlabor_amount.to_string(), "641.80");
  EXPECT_EQ(c.trace.entries[0].weighted_amount.to_string(), "2989.97");
}

// The driver hands the calculator the facts it worked out: the same claim comes back as when
// the calculator works them out of the claim's fields (the visits cleaned as the driver does).
TEST(CalculatorEntryAndExit, TheDriversFactsPriceAsTheClaimsOwn) {
  const std::vector<EditCase> cases = {
      {"case-mix episode", [](CalculatorCase&) {}, "00"},
      {"with outlier units",
       [](CalculatorCase& c) {
         c.set("hha_revenue_qty_outl_units_1", "200").unit_rate(1, "50.00");
       },
       "01"},
      {"low-utilisation in a rural area",
       [](CalculatorCase& c) {
         // The assignment replaces the whole case, so it has to come before the area is set; the
         // other way round the rural code would be lost.
         c = lupa_case();
         c.set("hha_cbsa", "99905");
       },
       "14"},
      {"initial payment", [](CalculatorCase& c) { c.set("hha_tob", "322"); }, "05"},
      {"counts that are no digits",
       [](CalculatorCase& c) { c.raw("hha_revenue_qty_cov_visits_2", "1 2"); }, "00"},
  };
  for (const EditCase& e : cases) {
    CalculatorCase own;
    e.setup(own);
    // Copied after the setup and before either run, so both calls start from identical bytes.
    CalculatorCase driven = own;
    own.price();
    ClaimFacts facts = claim_facts(driven.claim);
    // The cleaning works on the claim that is priced next, and its totals replace the visits in
    // the facts taken just before. It must therefore run before HHCAL170, or the last row's "1 2"
    // would reach the calculator without the driver's treatment.
    facts.visits = clean_and_total_visits(driven.claim);
    HHCAL170(driven.claim, driven.version, driven.wage, driven.units, driven.rules, facts,
             &driven.trace);
    EXPECT_EQ(own.get("hha_rtc"), e.rtc) << e.what;
    // Compares the whole record, so a difference in the amounts, the visit counts or an input
    // field fails the row, not just a different return code.
    EXPECT_EQ(std::memcmp(&own.claim, &driven.claim, sizeof own.claim), 0) << e.what;
  }
}

// Amounts an earlier claim or the driver left in the record, which every call must discard.
void leave_stale_results(CalculatorCase& c) {
  for (int n = 1; n <= 6; ++n) {
    const std::string s = std::to_string(n);
    c.set("hha_hrg_pay_" + s, "1234.56").set("hha_revenue_cost_" + s, "99.99");
    c.set("hha_revenue_add_on_visit_amt_" + s, "12.34");
  }
  c.set("hha_therapy_visits", "7").set("hha_total_visits", "9");
  c.set("hha_outlier_payment", "5.00").set("hha_total_payment", "6.00");
  c.set("hha_add_on_payment", "123.45");
}

TEST(CalculatorEntryAndExit, RejectedClaimComesBackWithZeroAmounts) {
  CalculatorCase c;
  leave_stale_results(c);
  // A mark to show that the call fills in the calculator's version and leaves the driver's alone,
  // even on a rejected claim.
  c.version.driver_version.assign("D2017.0");
  c.set("hha_admit_date", "20170102").price();
  EXPECT_EQ(c.get("hha_rtc"), "40");
  EXPECT_EQ(std::string(c.version.calculator_version.view()), "C2017.0");
  EXPECT_EQ(std::string(c.version.driver_version.view()), "D2017.0");
  for (int n = 1; n <= 6; ++n) {
    const std::string s = std::to_string(n);
    EXPECT_EQ(c.get("hha_hrg_pay_" + s), "0.00");
    EXPECT_EQ(c.get("hha_revenue_cost_" + s), "0.00");
    EXPECT_EQ(c.get("hha_revenue_add_on_visit_amt_" + s), "0.00");
  }
  EXPECT_EQ(c.get("hha_therapy_visits"), "00000");
  EXPECT_EQ(c.get("hha_total_visits"), "00000");
  EXPECT_EQ(c.get("hha_total_payment"), "0.00");
  EXPECT_EQ(c.get("hha_outlier_payment"), "0.00");
  // Looks at the stored characters instead of the value, so the field must hold five digit zeros;
  // blanks or zero bytes would fail here.
  EXPECT_EQ(std::string(c.claim.hha_add_on_payment.view()), "00000");
  EXPECT_EQ(c.trace.path, PricingPath::kNone);
}

TEST(CalculatorEntryAndExit, PricedClaimReturnsTheAddOnWorkFieldAsZeros) {
  CalculatorCase c = lupa_case();
  c.set("hha_add_on_payment", "123.45").price();
  EXPECT_EQ(c.get("hha_rtc"), "14");
  EXPECT_EQ(std::string(c.claim.hha_add_on_payment.view()), "00000");
}

TEST(CalculatorEntryAndExit, NoTraceGivesTheSameClaim) {
  for (CalculatorCase c : {CalculatorCase(), lupa_case()}) {
    c.unit_rate(4, "600.00").set("hha_revenue_qty_outl_units_4", "30");
    CalculatorCase without = c;
    c.price(true);
    without.price(false);
    EXPECT_EQ(std::memcmp(&c.claim, &without.claim, sizeof(ClaimRecord)), 0);
  }
}

// Fields a final claim's pricing may write; everything else must come back byte for byte.
std::vector<std::string> written_fields() {
  std::vector<std::string> names = {"hha_rtc",           "hha_therapy_visits",
                                    "hha_total_visits",  "hha_outlier_payment",
                                    "hha_total_payment", "hha_add_on_payment"};
  for (int n = 1; n <= 6; ++n) {
    const std::string s = std::to_string(n);
    names.push_back("hha_hrg_pay_" + s);
    names.push_back("hha_revenue_cost_" + s);
    names.push_back("hha_revenue_add_on_visit_amt_" + s);
  }
  return names;
}

// Takes both cases by value, so masking the outputs here does not disturb the caller's claims.
// With the written fields set to '#' on both sides, what remains must match byte for byte, the
// fillers included.
void expect_only_written_fields_changed(CalculatorCase before, CalculatorCase after) {
  for (const std::string& name : written_fields()) {
    const ClaimField* f = find_claim_field(name);
    std::memset(f->data(before.claim), '#', f->width);
    std::memset(f->data(after.claim), '#', f->width);
  }
  const auto* a = reinterpret_cast<const unsigned char*>(&before.claim);
  const auto* b = reinterpret_cast<const unsigned char*>(&after.claim);
  for (std::size_t i = 0; i < sizeof(ClaimRecord); ++i)
    EXPECT_EQ(a[i], b[i]) << "byte " << i << " changed";
}

// Costs are 200 * 50.00 + 100 * 60.00 = 16000.00. Less the payment of 3004.13 and the loss amount
// of 1644.48 that leaves 11351.39, and 80 percent of it is the outlier of 9081.11. Together with
// the 918.89 already paid it makes exactly 10000.00, a tenth of the agency's 100000.00, and it is
// still paid in full, so this claim sits right on the limit.
TEST(CalculatorEntryAndExit, CaseMixPricingTouchesOnlyItsOutputs) {
  CalculatorCase c;
  // The fillers get values other than blanks or zeros, so that a call which cleared or rewrote
  // them would show up in the byte comparison.
  std::memset(c.claim.filler_36.bytes, 'f', sizeof(c.claim.filler_36));
  std::memset(c.claim.filler_599.bytes, 0x7F, sizeof(c.claim.filler_599));
  c.set("hha_claim_id", "CLAIM-0001").set("hha_provider_id", "123456");
  c.set("hha_revenue_qty_outl_units_1", "200").unit_rate(1, "50.00");
  c.set("hha_revenue_qty_outl_units_4", "100").unit_rate(4, "60.00");
  c.set("hha_agency_payment_total", "100000.00").set("hha_agency_outlier_paid", "918.89");
  CalculatorCase before = c;
  c.price();
  EXPECT_EQ(c.get("hha_rtc"), "01");
  EXPECT_EQ(c.get("hha_total_visits"), "00010");
  EXPECT_EQ(c.get("hha_therapy_visits"), "00000");
  EXPECT_EQ(c.get("hha_hrg_pay_1"), "3004.13");
  EXPECT_EQ(c.get("hha_revenue_cost_1"), "10000.00");
  EXPECT_EQ(c.get("hha_revenue_cost_4"), "6000.00");
  EXPECT_EQ(c.get("hha_revenue_cost_2"), "0.00");
  EXPECT_EQ(c.get("hha_outlier_payment"), "9081.11");
  EXPECT_EQ(c.get("hha_total_payment"), "12085.24");
  EXPECT_EQ(c.get("hha_add_on_payment"), "0.00");
  expect_only_written_fields_changed(before, c);
}

TEST(CalculatorEntryAndExit, LupaPricingTouchesOnlyItsOutputs) {
  CalculatorCase c = lupa_case();
  std::memset(c.claim.filler_50.bytes, 'g', sizeof(c.claim.filler_50));
  CalculatorCase before = c;
  c.price();
  EXPECT_EQ(c.get("hha_rtc"), "14");
  EXPECT_EQ(c.get("hha_total_payment"), "711.13");
  expect_only_written_fields_changed(before, c);
}

}  // namespace
}  // namespace quorvelin::testing
