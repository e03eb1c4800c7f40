/*
 * Checks which table row supplies the wage index for a claim, and which return code the claim gets
 * when no row does. Each test loads rows into a FixtureTables, sets an area and dates on the
 * standard 2017 claim and runs the lookup, which leaves its answer in a hold record and in the
 * claim's hha_rtc. The CBSA tests share one helper that clears the hold first, while the MSA test
 * fills it with a marker byte. The order in which rows are added is part of each case, since the
 * lookup depends on where the rows of an area stand.
 */
#include "driver/wage_index_lookup.hpp"

#include <gtest/gtest.h>

#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::FixtureTables;
using testing::standard_claim_2017;

struct Lookup {
  std::string rtc;
  std::string hold;  // HOLD-CBSA, HOLD-CBSA-EFFDATE and HOLD-CBSA-WAGEIND as one text
};

Lookup cbsa_lookup(const FixtureTables& tables, std::string_view area, std::string_view through) {
  ClaimRecord claim =
      standard_claim_2017().set("hha_cbsa", area).set("hha_serv_thru_date", through).claim();
  // The hold starts as blanks and zeros, so a claim that finds no row must come back with just
  // that text, which is kNothing.
  HoldCbsaRecord hold;
  hold.hold_cbsa.blank();
  hold.hold_cbsa_effdate.blank();
  hold.hold_cbsa_wageind.zero();
  lookup_cbsa_wage_index(claim, *tables.cbsa, hold, claim_facts(claim));
  return {field(claim, "hha_rtc"), hold.hold_cbsa.str() + hold.hold_cbsa_effdate.str() +
                                       std::string(hold.hold_cbsa_wageind.view())};
}

// 13 blanks, 5 for the area and 8 for the effective date, then the six zeros of the wage index.
constexpr const char* kNothing = "             000000";

TEST(CbsaWageIndex, LastQualifyingRowOfTheThroughDatesYear) {
  FixtureTables t;
  t.cbsa_row("10180", "20160101", "008000")
      .cbsa_row("10180", "20170101", "008100")
      .cbsa_row("10180", "20171001", "008200")
      .cbsa_row("10180", "20180101", "008300")
      .cbsa_row("10200", "20170101", "009900");
  // A row qualifies when its date is in the through date's year and not after it. For 20170429
  // that leaves 20170101, as 20171001 is still to come; for 20171115 both 2017 rows qualify and
  // the later one is taken. A row dated on the through date itself counts.
  const std::pair<const char*, Lookup> cases[] = {
      {"20170429", {"00", "1018020170101008100"}},
      {"20171115", {"00", "1018020171001008200"}},
      {"20170101", {"00", "1018020170101008100"}},
      {"20161231", {"00", "1018020160101008000"}},
      {"20151231", {"30", kNothing}},  // rows of the area, none of its year
      {"20190301", {"30", kNothing}},  // rows of the area, none of its year
  };
  for (const auto& [through, expected] : cases) {
    Lookup got = cbsa_lookup(t, "10180", through);
    EXPECT_EQ(got.rtc, expected.rtc) << through;
    EXPECT_EQ(got.hold, expected.hold) << through;
  }
  // Area 10190 would sort between the two loaded areas, so a search that settled for a neighbour
  // would show here.
  Lookup absent = cbsa_lookup(t, "10190", "20170429");
  EXPECT_EQ(absent.rtc, "30");
  EXPECT_EQ(absent.hold, kNothing);
  EXPECT_EQ(cbsa_lookup(t, "10200", "20170429").hold, "1020020170101009900");
}

TEST(CbsaWageIndex, OnlyTheFirstRunOfAnAreaIsSeen) {
  FixtureTables t;
  t.cbsa_row("10180", "20160101", "008000")
      .cbsa_row("10200", "20170101", "009900")
      .cbsa_row("10180", "20170101", "008100");
  // The 2017 row of 10180 stands behind a row of 10200, outside the first run, so a 2017 claim
  // gets 30 although the table holds a row for it.
  EXPECT_EQ(cbsa_lookup(t, "10180", "20170429").rtc, "30");
  EXPECT_EQ(cbsa_lookup(t, "10180", "20160601").hold, "1018020160101008000");
}

// Before the mend a wage index written with a decimal point was copied and priced.
TEST(CbsaWageIndex, SelectedWageIndexMustBeSixDigits) {
  FixtureTables t;
  // Both values fill the six characters, so their content decides and not their length.
  t.cbsa_row("10180", "20170101", "0.8232").cbsa_row("10200", "20170101", "00823r");
  Lookup with_point = cbsa_lookup(t, "10180", "20170429");
  EXPECT_EQ(with_point.rtc, "30");
  EXPECT_EQ(with_point.hold, kNothing);
  // A sign-carrying last character is the digit of its value.
  Lookup signed_last = cbsa_lookup(t, "10200", "20170429");
  EXPECT_EQ(signed_last.rtc, "00");
  EXPECT_EQ(signed_last.hold, "1020020170101008232");
}

TEST(CbsaWageIndex, LaterQualifyingRowReplacesOneThatIsNotANumber) {
  FixtureTables t;
  // The number check falls on the selected row alone. On 20170429 the March row is selected and
  // the bad one before it does no harm; on 20170201 the bad row is the one selected, and the claim
  // gets 30.
  t.cbsa_row("10180", "20170101", "0.8232").cbsa_row("10180", "20170301", "008232");
  EXPECT_EQ(cbsa_lookup(t, "10180", "20170429").rtc, "00");
  EXPECT_EQ(cbsa_lookup(t, "10180", "20170201").rtc, "30");
}

TEST(CbsaWageIndex, RunEndsAtTheLastEntryOfTheTable) {
  FixtureTables t;
  // Starting at 1 adds capacity - 1 rows, so the row after the loop takes the last entry. Its date
  // and wage index differ from the others, which shows that the last entry was read.
  for (std::size_t n = 1; n < CbsaTable::capacity; ++n) t.cbsa_row("10180", "20170101", "008100");
  t.cbsa_row("10180", "20170102", "012345");
  EXPECT_EQ(cbsa_lookup(t, "10180", "20170429").hold, "1018020170102012345");
}

TEST(CbsaWageIndex, UnloadedEntriesMatchNoArea) {
  FixtureTables t;
  t.cbsa_row("10180", "20170101", "008100");
  // One entry is loaded here; an area of five 0xFF bytes must not be taken for one of the entries
  // left unloaded.
  EXPECT_EQ(cbsa_lookup(t, "\xFF\xFF\xFF\xFF\xFF", "20170429").rtc, "30");
}

TEST(MsaWageIndex, FromDateForInitialPaymentsThroughDateForFinalClaims) {
  FixtureTables t;
  auto msa_row = [&](std::size_t n, const char* code, const char* date, const char* wage) {
    MsaEntry& e = t.msa->entry(n);
    e.tb_msa.assign(code);
    e.tb_effdate.assign(date);
    e.tb_wageind.assign_chars(wage);
  };
  msa_row(1, "0040", "20040101", "009000");
  msa_row(2, "0040", "20040601", "009500");
  auto lookup = [&](const char* tob, const char* area) {
    // The from date lies between the two row dates and the through date after both, so the row
    // that comes back tells which date was used: 20040101 for the from date, 20040601 for the
    // through date.
    ClaimRecord claim = standard_claim_2017()
                            .set("hha_tob", tob)
                            .set("hha_cbsa", area)
                            .set("hha_serv_from_date", "20040301")
                            .set("hha_serv_thru_date", "20040829")
                            .claim();
    HoldMsaRecord hold;
    // The marker shows whether the lookup wrote to the hold: with no row found, all 18 characters
    // must still be z.
    std::memset(&hold, 'z', sizeof(hold));
    lookup_msa_wage_index(claim, *t.msa, hold, claim_facts(claim));
    return field(claim, "hha_rtc") + " " + hold.hold_msa.str() + hold.hold_msa_effdate.str() +
           std::string(hold.hold_msa_wageind.view());
  };
  // Area 90040 finds table code 0040, so the first character of the claim's area takes no part in
  // the match.
  EXPECT_EQ(lookup("322", "90040"), "00 004020040101009000");
  EXPECT_EQ(lookup("329", "90040"), "00 004020040601009500");
  EXPECT_EQ(lookup("329", "90041"), "30 zzzzzzzzzzzzzzzzzz");
}

}  // namespace
}  // namespace quorvelin
