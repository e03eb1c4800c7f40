/*
 * Checks how a billed case-mix code is recoded from therapy visits, episode timing, the recode
 * digit, the severity letters and the through date. The fixed cases go through recode(), which
 * builds a claim, puts the wanted therapy count into its facts and recodes the first entry. The
 * last test runs recode_case_mix_entry and recode_case_mix_entry_by_passes on equal copies of
 * random claims and demands identical bytes.
 */
#include "driver/case_mix_recoding.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>

#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::standard_claim_2017;

// The two results a case looks at: the recoded code, and the claim's episode timing, which
// recoding can change as well.
struct Recoded {
  std::string code;
  std::string timing;
};

// Takes the builder by value, so setting the billed code does not touch the caller's. Besides
// returning the result, it checks on each call that the search code and the entry's output code
// equal the recoded one and that the billed code survives in the work area.
Recoded recode(ClaimBuilder builder, std::string_view billed, long long therapy_visits) {
  ClaimRecord claim = builder.set("hha_hrg_input_code_1", billed).claim();
  ClaimFacts facts = claim_facts(claim);
  // Replaces the counted visits, so a case can ask for any therapy count without filling revenue
  // lines. This must follow claim_facts, which would otherwise overwrite it.
  facts.visits = VisitCounts{static_cast<int>(therapy_visits), 0, false};
  CaseMixEntry& entry = claim.hha_hrg_data[0];
  // All three work codes start as the billed code, so a position that recoding leaves alone keeps
  // its billed character.
  CaseMixWork work{entry.hha_hrg_input_code, entry.hha_hrg_input_code, entry.hha_hrg_input_code};
  recode_case_mix_entry(claim, entry, work, facts);
  EXPECT_EQ(work.wk_hrg_search_code, work.wk_hrg_recode);
  EXPECT_EQ(entry.hha_hrg_output_code, work.wk_hrg_recode);
  EXPECT_EQ(work.wk_hrg_input_code.view(), billed);
  return {work.wk_hrg_recode.str(), field(claim, "hha_episode_timing")};
}

// Through date 20170429, letters "ABCDEFGH", timing '0' and recode digit 1 unless stated.
TEST(CaseMixRecoding, TableOfCases) {
  struct Case {
    const char* billed;
    long long therapy;
    const char* timing;
    const char* digit;
    const char* recoded;
    const char* timing_after;
  };
  // With timing 0, a switch between equations 1 and 2 writes timing 1, and the switch from 4 to 3
  // writes timing 3; moves into or out of equation 5 leave it 0. For a billed 5 the recode digit
  // picks the pair: at 5 visits, digit 1 gives equation 1 and digit 2 gives equation 3.
  const Case cases[] = {
      {"1AFKS", 5, "0", "1", "1AFKS", "0"},  {"1AFKS", 16, "0", "1", "2BFLS", "1"},
      {"1AFKS", 25, "0", "1", "5AGKS", "0"}, {"5AFKS", 5, "0", "1", "1AFKS", "0"},
      {"5AFKS", 5, "0", "2", "3CFKS", "0"},  {"5AFKS", 16, "0", "2", "4BGLS", "0"},
      {"5AFKS", 25, "0", "1", "5AFKS", "0"}, {"3CHPS", 20, "0", "1", "5BHKS", "0"},
      {"2AFKS", 3, "0", "1", "1AFKS", "1"},  {"4BGMS", 10, "0", "1", "3CFNS", "3"},
      {"1AFKS", 16, "3", "1", "4BGLS", "3"}, {"1AFKS", 25, "1", "1", "1AFKS", "1"},
  };
  for (const Case& c : cases) {
    Recoded got = recode(
        standard_claim_2017().set("hha_episode_timing", c.timing).set("hha_recode_digit", c.digit),
        c.billed, c.therapy);
    EXPECT_EQ(got.code, c.recoded)
        << c.billed << " T=" << c.therapy << " timing " << c.timing << " digit " << c.digit;
    EXPECT_EQ(got.timing, c.timing_after) << c.billed << " T=" << c.therapy;
  }
}

// Therapy levels of the fourth position over every count that changes it.
TEST(CaseMixRecoding, TherapyLevels) {
  // The fourth position climbs K, L, M, N, P up to 13 visits. At 14 the code moves to equation 2
  // and starts again at K, and from 20 on it is equation 5 with K, however high the count.
  const std::pair<long long, const char*> cases[] = {
      {0, "1AFKS"},  {5, "1AFKS"},  {6, "1AFLS"},  {7, "1AFMS"},  {9, "1AFMS"},
      {10, "1AFNS"}, {11, "1AFPS"}, {13, "1AFPS"}, {14, "2BFKS"}, {15, "2BFKS"},
      {17, "2BFLS"}, {18, "2BFMS"}, {19, "2BFMS"}, {20, "5AGKS"}, {99999, "5AGKS"}};
  for (const auto& [therapy, recoded] : cases)
    EXPECT_EQ(recode(standard_claim_2017(), "1AFKS", therapy).code, recoded) << therapy;
}

// Pair 4 "EB" falls on different levels in each period of equation 4's letter table.
TEST(CaseMixRecoding, LetterTablesByPeriodOfTheThroughDate) {
  // Timing 3 with 16 visits turns the billed equation 3 into 4, so pair 4 is the one read. The
  // dates sit on both sides of each year's turn; from 20180101 the result shows the billed C and H
  // again.
  const std::pair<const char*, const char*> cases[] = {
      {"20141231", "4AFLS"}, {"20150101", "4AGLS"}, {"20151231", "4AGLS"},
      {"20160101", "4BGLS"}, {"20161231", "4BGLS"}, {"20170101", "4BFLS"},
      {"20171231", "4BFLS"}, {"20180101", "4CHLS"}, {"20250601", "4CHLS"}};
  for (const auto& [through, recoded] : cases) {
    Recoded got = recode(standard_claim_2017()
                             .set("hha_serv_thru_date", through)
                             .set("hha_episode_timing", "3")
                             .set("hha_severity_letters", "ABCDEFEB"),
                         "3CHKS", 16);
    EXPECT_EQ(got.code, recoded) << through;
    EXPECT_EQ(got.timing, "3") << through;
  }
}

TEST(CaseMixRecoding, LettersThatAreNotCapitalsLeaveTheirPosition) {
  // Pair 1 " a": equation 1 keeps the billed levels; pair 2 "C?" keeps only the third.
  EXPECT_EQ(recode(standard_claim_2017()
                       .set("hha_severity_letters", " aCDEFGH")
                       .set("hha_episode_timing", "1"),
                   "1CHKS", 5)
                .code,
            "1CHKS");
  // At 16 visits equation 2 applies and reads pair 2, the third and fourth letters. The capital C
  // recodes the second position to B, while the ? leaves the billed H in the third; the small b
  // belongs to pair 1 and plays no part.
  EXPECT_EQ(recode(standard_claim_2017()
                       .set("hha_severity_letters", "AbC?EFGH")
                       .set("hha_episode_timing", "1"),
                   "1CHKS", 16)
                .code,
            "2BHLS");
}

// The recoding agrees with its two passes on random entries: every timing and recode digit,
// codes of each equation and others, therapy counts around each threshold, letters that are
// capitals or not, through dates of every letter period and after them.
TEST(CaseMixRecoding, AgreesWithTheTwoPassesOnRandomEntries) {
  std::mt19937_64 random(2017);
  // Draws one character from a list; a character that is listed twice would come up twice as
  // often.
  const auto pick = [&random](std::string_view from) { return from[random() % from.size()]; };
  const char* throughs[] = {"20141231", "20150101", "20160615", "20170101", "20170429",
                            "20171231", "20180101", "20250601", "        "};
  for (int n = 0; n < 20000; ++n) {
    ClaimRecord claim = standard_claim_2017()
                            .set("hha_serv_thru_date", throughs[random() % std::size(throughs)])
                            .set("hha_episode_timing", std::string(1, pick("0123 9")))
                            .set("hha_recode_digit", std::string(1, pick("0123")))
                            .claim();
    for (Text<1>& letter : claim.hha_severity_letters) letter.chars[0] = pick("ABCHMPZa ?\xff");
    CaseMixEntry& entry = claim.hha_hrg_data[0];
    for (int c = 0; c < 5; ++c)
      entry.hha_hrg_input_code.chars[c] = pick(c == 0 ? "123456" : "ABFKS1");
    // Half of the counts lie from 0 to 24, where the thresholds are; the rest spread up to 99999.
    const long long therapy = random() % 2 ? static_cast<long long>(random() % 25)
                                           : static_cast<long long>(random() % 100000);
    ClaimFacts facts = claim_facts(claim);
    facts.visits = VisitCounts{static_cast<int>(therapy), 0, false};

    // The copies are made before either recoding runs, because recoding writes to the claim and to
    // the work area.
    ClaimRecord by_passes = claim;
    CaseMixWork work{entry.hha_hrg_input_code, entry.hha_hrg_input_code, entry.hha_hrg_input_code};
    CaseMixWork work_by_passes = work;
    recode_case_mix_entry(claim, claim.hha_hrg_data[0], work, facts);
    recode_case_mix_entry_by_passes(by_passes, by_passes.hha_hrg_data[0], work_by_passes, facts);
    // Compares the whole record, so a write to an unrelated field by either version would show up
    // too.
    ASSERT_EQ(std::memcmp(&claim, &by_passes, sizeof(claim)), 0) << n;
    ASSERT_EQ(std::memcmp(&work, &work_by_passes, sizeof(work)), 0) << n;
  }
}

}  // namespace
}  // namespace quorvelin
