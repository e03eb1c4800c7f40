/*
 * Runs the case-mix weight lookup on claims of 2017 against small tables and checks the return
 * code, output code and weight it leaves in the claim. Except in the test of later entries, the
 * cases go through weigh(), which totals the visits, calls the lookup once and reads back entry 1.
 * What comes out depends on several facts together: the bill type decides by which date a row is
 * matched, while the visits and the review indicator decide between recoding, the first code and
 * the second.
 */
#include "driver/case_mix_weight_lookup.hpp"

#include <gtest/gtest.h>

#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::FixtureTables;
using testing::standard_claim_2017;

// Rows for every code the cases reach, each with its own weight.
FixtureTables weight_table() {
  // Codes that start with 1 or 2 are stored with a blank as fifth character, so 1AFKS on a claim
  // is priced by the row "1AFK ". Those that start with 6 or Z fill all five characters and bring
  // a second code and weight. A row given no second code gets its first code again there, with
  // weight zero.
  FixtureTables t;
  t.hrg_row("1AFK ", "20170101", "010000")
      .hrg_row("1AFK ", "20170401", "010500")
      .hrg_row("2BFL ", "20170101", "015100")
      .hrg_row("1AFN ", "20170101", "011300")
      .hrg_row("6AFKS", "20170101", "004000", "6AFKT", "004100")
      .hrg_row("ZAFKS", "20170101", "004200", "ZAFKT", "004300")
      .hrg_row("ZSAME", "20170101", "004400", "ZSAME", "004500")
      .hrg_row("1BFK ", "20180101", "019999");
  return t;
}

struct Result {
  std::string rtc;
  std::string output_code;
  std::string weight;
};

// The weight starts as 099999, which no row holds, so a case that still expects 099999 proves that
// the lookup wrote none. The builder is taken by value, so the caller's case keeps its own fields.
Result weigh(const FixtureTables& t, ClaimBuilder builder) {
  ClaimRecord claim = builder.set("hha_hrg_wgts_1", "099999").claim();
  // The visits come from the driver's checks.
  ClaimFacts facts = claim_facts(claim);
  facts.visits = clean_and_total_visits(claim);
  lookup_case_mix_weights(claim, *t.hrg, facts);
  return {field(claim, "hha_rtc"), field(claim, "hha_hrg_output_code_1"),
          field(claim, "hha_hrg_wgts_1")};
}

TEST(CaseMixWeight, CodesOfTheFiveEquations) {
  const FixtureTables t = weight_table();
  struct Case {
    const char* what;
    ClaimBuilder claim = standard_claim_2017();
    Result expected;
  };
  // The first three visit lines are therapy: {10, 3, 3, 0, 0, 0} makes 16, and 1AFKS becomes
  // 2BFLS. The final claim is matched by its through date and takes the row of 20170401, 010500;
  // the initial payment 322 is matched by its from date, 20170301, and takes 010000. On codes 70
  // and 25 the output code is already written but the weight is not.
  const Case cases[] = {
      {"5 therapy visits", standard_claim_2017(), {"00", "1AFKS", "010500"}},
      {"4 visits in all: not recoded",
       standard_claim_2017().visits({1, 1, 1, 1, 0, 0}).set("hha_hrg_input_code_1", "1AFNS"),
       {"00", "1AFNS", "011300"}},
      {"reviewed, timing 0: not recoded even with 16 therapy visits",
       standard_claim_2017().visits({10, 3, 3, 0, 0, 0}).set("hha_med_review_indicator_1", "Y"),
       {"00", "1AFKS", "010500"}},
      {"16 therapy visits: recoded",
       standard_claim_2017().visits({10, 3, 3, 0, 0, 0}),
       {"00", "2BFLS", "015100"}},
      {"indicator X: recoded, then 25",
       standard_claim_2017().visits({10, 3, 3, 0, 0, 0}).set("hha_med_review_indicator_1", "X"),
       {"25", "2BFLS", "099999"}},
      {"6AFKS with 16 therapy visits",
       standard_claim_2017().visits({10, 3, 3, 0, 0, 0}).set("hha_hrg_input_code_1", "6AFKS"),
       {"70", "6AFKS", "099999"}},
      {"1ZFKS recoded to a code without rows",
       standard_claim_2017().visits({10, 0, 0, 2, 0, 0}).set("hha_hrg_input_code_1", "1ZFKS"),
       {"70", "1ZFNS", "099999"}},
      {"initial payment: not recoded, weight by the from date",
       standard_claim_2017().set("hha_tob", "322").visits({10, 3, 3, 0, 0, 0}),
       {"00", "1AFKS", "010000"}},
      {"blank code on entry 1",
       standard_claim_2017().set("hha_hrg_input_code_1", ""),
       {"00", "     ", "099999"}},
  };
  for (const Case& c : cases) {
    Result got = weigh(t, c.claim);
    EXPECT_EQ(got.rtc, c.expected.rtc) << c.what;
    EXPECT_EQ(got.output_code, c.expected.output_code) << c.what;
    EXPECT_EQ(got.weight, c.expected.weight) << c.what;
  }
}

TEST(CaseMixWeight, SecondCodeRules) {
  const FixtureTables t = weight_table();
  struct Case {
    const char* what;
    ClaimBuilder claim = standard_claim_2017();
    Result expected;
  };
  // ZSAME holds two weights under one code, 004400 and 004500, so the result tells which of the
  // two was taken. Visits {1, 0, 0, 3, 0, 0} total 4, below the limit of 5, and there the weight
  // is set to zero with return code 00.
  const Case cases[] = {
      {"reviewed, few therapy visits: first code",
       standard_claim_2017()
           .set("hha_hrg_input_code_1", "6AFKS")
           .set("hha_med_review_indicator_1", "Y"),
       {"00", "6AFKS", "004000"}},
      {"not reviewed, few therapy visits: second code",
       standard_claim_2017().set("hha_hrg_input_code_1", "ZAFKS"),
       {"00", "ZAFKT", "004300"}},
      {"not reviewed, second code equal to the first",
       standard_claim_2017().set("hha_hrg_input_code_1", "ZSAME"),
       {"00", "ZSAME", "004400"}},
      {"not reviewed, 10 therapy visits: first code",
       standard_claim_2017().set("hha_hrg_input_code_1", "ZAFKS").visits({10, 0, 0, 2, 0, 0}),
       {"00", "ZAFKS", "004200"}},
      {"fewer than 5 visits: first code without weight",
       standard_claim_2017().set("hha_hrg_input_code_1", "6AFKS").visits({1, 0, 0, 3, 0, 0}),
       {"00", "6AFKS", "000000"}},
  };
  for (const Case& c : cases) {
    Result got = weigh(t, c.claim);
    EXPECT_EQ(got.rtc, c.expected.rtc) << c.what;
    EXPECT_EQ(got.output_code, c.expected.output_code) << c.what;
    EXPECT_EQ(got.weight, c.expected.weight) << c.what;
  }
}

// Before the mend these claims were priced with the weight of the claim priced before.
TEST(CaseMixWeight, CodeWithRowsButNoneEffectiveCannotBePriced) {
  const FixtureTables t = weight_table();
  // The only row of 1BFK starts on 20180101, after the through date of the claim. Finding rows for
  // the code is not enough; without an effective one the result is 70, as for a code that has no
  // rows.
  Result final_claim = weigh(t, standard_claim_2017().set("hha_hrg_input_code_1", "1BFKS"));
  EXPECT_EQ(final_claim.rtc, "70");
  EXPECT_EQ(final_claim.weight, "099999");
  // An initial payment is weighed by its from date, which is before the row of 20170401.
  FixtureTables late;
  late.hrg_row("1AFK ", "20170401", "010500");
  Result initial = weigh(late, standard_claim_2017().set("hha_tob", "322"));
  EXPECT_EQ(initial.rtc, "70");
  EXPECT_EQ(initial.weight, "099999");
  EXPECT_EQ(weigh(late, standard_claim_2017()).rtc, "00");  // the final claim by its through date
}

TEST(CaseMixWeight, SelectedWeightMustBeSixDigits) {
  FixtureTables t;
  // Only the weight that is selected counts. The first weight of ZAFKS, 004000, is good, but a
  // claim without review and with few therapy visits selects the second, whose inner blank leads
  // to 70.
  t.hrg_row("1AFK ", "20170101", "1.0000")
      .hrg_row("ZAFKS", "20170101", "004000", "ZAFKT", "00 100");
  Result point = weigh(t, standard_claim_2017());
  EXPECT_EQ(point.rtc, "70");
  EXPECT_EQ(point.weight, "099999");
  Result second = weigh(t, standard_claim_2017().set("hha_hrg_input_code_1", "ZAFKS"));
  EXPECT_EQ(second.rtc, "70");
  EXPECT_EQ(second.output_code, "ZAFKS");
  // Fewer than 5 visits: the weight is zero on purpose, whatever the second weight holds.
  Result few = weigh(
      t, standard_claim_2017().set("hha_hrg_input_code_1", "ZAFKS").visits({1, 0, 0, 3, 0, 0}));
  EXPECT_EQ(few.rtc, "00");
  EXPECT_EQ(few.weight, "000000");
  // A weight whose last character is a blank is read as ending in 0.
  FixtureTables blank_last;
  blank_last.hrg_row("1AFK ", "20170101", "01000 ");
  EXPECT_EQ(weigh(blank_last, standard_claim_2017()).weight, "010000");
}

TEST(CaseMixWeight, LaterEntriesAreHandledUntilTheFirstFailure) {
  const FixtureTables t = weight_table();
  ClaimBuilder builder = standard_claim_2017();
  builder.set("hha_med_review_indicator_2", "N")
      .set("hha_hrg_input_code_2", "1AFNS")
      .set("hha_hrg_input_code_3", "1QQQS")
      .set("hha_med_review_indicator_3", "N")
      .set("hha_hrg_input_code_4", "1AFKS")
      .set("hha_hrg_wgts_4", "077777");
  ClaimRecord claim = builder.claim();
  ClaimFacts facts = claim_facts(claim);
  // These counts replace the claim's own and turn 1AFKS of entry 1 into 1AFNS. Entry 3 becomes
  // 1QQNS, which has no rows, and sets 70. Entry 4 holds the same code as entry 1 and could be
  // priced, so its blank output code and untouched 077777 show that the lookup stopped at entry 3.
  facts.visits = VisitCounts{10, 12, false};
  lookup_case_mix_weights(claim, *t.hrg, facts);
  EXPECT_EQ(field(claim, "hha_rtc"), "70");
  EXPECT_EQ(field(claim, "hha_hrg_output_code_1"), "1AFNS");
  EXPECT_EQ(field(claim, "hha_hrg_wgts_1"), "011300");
  EXPECT_EQ(field(claim, "hha_hrg_wgts_2"), "011300");
  EXPECT_EQ(field(claim, "hha_hrg_output_code_3"), "1QQNS");
  EXPECT_EQ(field(claim, "hha_hrg_output_code_4"), "     ");
  EXPECT_EQ(field(claim, "hha_hrg_wgts_4"), "077777");
}

TEST(CaseMixWeight, RunEndsAtTheLastEntryOfTheTable) {
  FixtureTables t;
  // The loop appends capacity - 1 rows and the row of 20170102 fills the last entry. No hex FF
  // entry is left to end the run, so the search must stop at the table's size and still take that
  // last row.
  for (std::size_t n = 1; n < HrgTable::capacity; ++n) t.hrg_row("1AFK ", "20170101", "010000");
  t.hrg_row("1AFK ", "20170102", "012345");
  EXPECT_EQ(weigh(t, standard_claim_2017()).weight, "012345");
}

}  // namespace
}  // namespace quorvelin
