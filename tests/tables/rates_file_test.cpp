/*
 * Tests the rates file format in both directions, reading text into a PeriodRates and writing the
 * built-in rates back out, and then the choice of which path to read. The readers return an empty
 * optional when they refuse and leave the reason in a string passed by the caller, so the refusal
 * tests check both. The comparison helper and the hand-made file walk rate_fields(), so they
 * follow that table when it changes, while the expected count and line numbers are fixed here.
 */
#include "tables/rates_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "calculator/rules_2017.hpp"
#include "tables/scoped_env.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Compares the stored whole-number units, so no rounding can hide a difference. EXPECT rather than
// ASSERT lets one run report each field that differs.
void expect_same_rates(PeriodRates a, PeriodRates b) {
  for (const RateField& field : rate_fields())
    EXPECT_EQ(field.units(a), field.units(b)) << field.name;
}

std::string shipped_rates_file() {
  return std::string(QUORVELIN_SOURCE_DIR) + "/data/rates-2017.txt";
}

// The shipped file is the built-in rates, every one of them, so pricing with it changes nothing.
TEST(RatesFile, TheShippedFileHoldsTheBuiltInRates) {
  std::string problem;
  const std::optional<PeriodRates> shipped = read_rates_file(shipped_rates_file(), problem);
  ASSERT_TRUE(shipped) << problem;
  expect_same_rates(*shipped, kRates2017);
  EXPECT_EQ(rate_fields().size(), 37u);  // 8 episode figures, 2 shares, 24 supply, 3 factors

  // Round trip: the written text must read back to the same units. The refusal cases further down
  // start from this same text, so it has to be accepted as it stands.
  const std::optional<PeriodRates> written = parse_rates(rates_file_text(kRates2017), problem);
  ASSERT_TRUE(written) << problem;
  expect_same_rates(*written, kRates2017);
}

// Notes, blank lines, blanks around the parts, a carriage return and fewer decimals than the
// field holds are all accepted.
TEST(RatesFile, NotesBlanksAndShortDecimalsAreRead) {
  std::string text = "# a note\n\n   \n";
  // Each field needs a line, because a missing one is refused; only two of them carry the unusual
  // spellings under test.
  for (const RateField& field : rate_fields()) {
    if (field.name == "episode_rate_other_rural")
      text += "  episode_rate_other_rural\t=  3019.5   # the rural rate\r\n";
    else if (field.name == "supply_amt_1_urban_other")
      text += "supply_amt_1_urban_other = 14\n";
    else
      text += field.name + " = 0\n";
  }
  std::string problem;
  const std::optional<PeriodRates> rates = parse_rates(text, problem);
  ASSERT_TRUE(rates) << problem;
  // Both fields count hundredths, so missing decimals are filled with zeros: 3019.5 becomes 301950
  // units and 14 becomes 1400.
  EXPECT_EQ(rates->other_rural.episode_rate.units, 301'950);
  EXPECT_EQ(rates->supply_amounts[0][3].units, 1'400);
}

// Every refusal names the line and says what is wrong.
TEST(RatesFile, AMalformedOrIncompleteFileIsRefusedWithItsLineAndReason) {
  const std::string good = rates_file_text(kRates2017);
  // Changes only the first match in a copy of the good text. If the text to replace is absent,
  // find gives npos and replace throws std::out_of_range, so a stale case fails instead of testing
  // an unchanged file.
  const auto replaced = [&](const std::string& line, const std::string& by) {
    std::string text = good;
    text.replace(text.find(line), line.size(), by);
    return text;
  };
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", "no line gives episode_rate_submitted_urban"},
      {replaced("add_on_factor_sn = 0.8451\n", ""), "no line gives add_on_factor_sn"},
      {replaced("labor_share = 0.78535", "labor_share 0.78535"),
       "line 9: \"labor_share 0.78535\" is not a rate; write name = value"},
      {replaced("labor_share", "labour_share"), "line 9: \"labour_share\" is not a rate"},
      {good + "labor_share = 0.78535\n", "line 38: labor_share is given again; line 9"},
      {replaced("2989.97", "29x9.97"), "line 1: episode_rate_submitted_urban: \"29x9.97\" is not"},
      {replaced("2989.97", "-2989.97"), "line 1: episode_rate_submitted_urban: \"-2989.97\""},
      {replaced("2989.97", ""), "line 1: episode_rate_submitted_urban: \"\" is not a rate"},
      {replaced("2989.97", "2989."), "line 1: episode_rate_submitted_urban: \"2989.\""},
      {replaced("2989.97", "2989.975"),
       "\"2989.975\" has 3 decimals; episode_rate_submitted_urban "
       "holds 2"},
      {replaced("2989.97", "60000.00"), "\"60000.00\" is more than 59999.99"},
      {replaced("2989.97", "99999999999999999999999"), "is more than 59999.99"},
      {replaced("1644.48", "100000.00"), "\"100000.00\" is more than 99999.99"},
      {replaced("0.78535", "1.00001"), "line 9: labor_share: \"1.00001\" is more than 1.00000"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(parse_rates(c.text, problem)) << c.expected;
    EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
  }
}

TEST(RatesFile, AFileThatCannotBeReadIsNamed) {
  TempFolder folder;
  std::string problem;
  EXPECT_FALSE(read_rates_file(folder.file("none.txt"), problem));
  EXPECT_NE(problem.find("rates file " + folder.file("none.txt") + ": "), std::string::npos)
      << problem;
  EXPECT_FALSE(read_rates_file(folder.path().string(), problem));
  EXPECT_NE(problem.find(folder.path().string()), std::string::npos) << problem;
  // For a fault inside the file, the path is joined to the parser's own line number and reason.
  const std::string bad = folder.write("bad.txt", "labor_share = x\n");
  EXPECT_FALSE(read_rates_file(bad, problem));
  EXPECT_NE(problem.find("rates file " + bad + ", line 1: labor_share"), std::string::npos)
      << problem;
  // One long note would be harmless by its content, so the size in the message shows that the
  // length caused the refusal.
  EXPECT_FALSE(read_rates_file(folder.write("large.txt", std::string(70'000, '#')), problem));
  EXPECT_NE(problem.find("70000 bytes"), std::string::npos) << problem;
}

TEST(RatesFile, TheOptionOverridesTheSettingAndNeitherMeansBuiltIn) {
  {
    // Cleared explicitly, so a value in the developer's own environment cannot change the result.
    ScopedEnv unset("QUORVELIN_RATES", std::nullopt);
    EXPECT_EQ(rates_file_path(""), "");
    EXPECT_EQ(rates_file_path("/a/rates.txt"), "/a/rates.txt");
  }
  ScopedEnv set("QUORVELIN_RATES", "/b/rates.txt");
  EXPECT_EQ(rates_file_path(""), "/b/rates.txt");
  EXPECT_EQ(rates_file_path("/a/rates.txt"), "/a/rates.txt");
}

}  // namespace
}  // namespace quorvelin
