// The reference files that ship in data/ read into sane tables and price a claim of 2017.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "driver_fixture.hpp"
#include "records/rural_areas.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::FixtureTables;
using testing::standard_claim_2017;

// A file that does not open fails the test without stopping it, and the caller gets an empty list.
// getline drops the newline, so the record lengths checked later count the fields and separators
// alone.
std::vector<std::string> lines_of(const char* name) {
  std::ifstream in(std::string(QUORVELIN_SOURCE_DIR) + "/data/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Fixed positions as the loader reads them; every field checked before it is used.
FixtureTables default_tables() {
  FixtureTables t;
  // Code at 0, date at 6, wage index at 15, with one separator between them: 15 + 6 gives the
  // length of 21.
  for (const std::string& l : lines_of("CBSAX.txt")) {
    EXPECT_TRUE(l.size() == 21 && digits(l.substr(6, 8)) && digits(l.substr(15, 6))) << l;
    t.cbsa_row(l.substr(0, 5), l.substr(6, 8), l.substr(15, 6));
  }
  // The same start as a wage index line, then the second code at 22 and its weight at 28: 28 + 6
  // gives 34.
  for (const std::string& l : lines_of("HRG.txt")) {
    EXPECT_TRUE(l.size() == 34 && digits(l.substr(6, 8)) && digits(l.substr(15, 6)) &&
                digits(l.substr(28, 6)))
        << l;
    t.hrg_row(l.substr(0, 5), l.substr(6, 8), l.substr(15, 6), l.substr(22, 5), l.substr(28, 6));
  }
  for (const std::string& l : lines_of("REV.txt")) {
    EXPECT_EQ(l.size(), 93u) << l;
    std::array<std::string, 8> rates;
    for (int c = 0; c < 8; ++c) {
      // Eight rates of 9 digits, one every 10 characters from position 14. The last starts at 14 +
      // 70 = 84 and ends the line at 93.
      rates[c] = l.substr(14 + 10 * c, 9);
      EXPECT_TRUE(digits(rates[c])) << l;
    }
    t.rev_row(l.substr(0, 4), l.substr(5, 8), rates);
  }
  return t;
}

// Rows of one code must follow one another, in date order, or the lookups miss them.
template <typename Table, typename CodeOf, typename DateOf>
void expect_codes_grouped(const Table& table, std::size_t rows, CodeOf code_of, DateOf date_of) {
  // A code goes into `finished` when the next code begins. In the order A, A, B, A the first A run
  // is closed at B, so the last A is found in the set and reported as a second run.
  std::set<std::string> finished;
  std::string previous, previous_date;
  for (std::size_t n = 1; n <= rows; ++n) {
    const std::string code = code_of(table.entry(n)).str();
    const std::string date = date_of(table.entry(n)).str();
    if (code != previous) {
      finished.insert(previous);
      EXPECT_EQ(finished.count(code), 0u) << code << " appears in two runs";
    } else {
      // The comparison is strict, so two rows of one code with the same date fail too. Dates
      // written year, month, day sort correctly as text.
      EXPECT_LT(previous_date, date) << code;
    }
    previous = code;
    previous_date = date;
  }
}

TEST(DefaultReferenceData, WageIndexOf2016And2017ForEveryArea) {
  const FixtureTables t = default_tables();
  expect_codes_grouped(
      *t.cbsa, t.cbsa_rows, [](const CbsaEntry& e) -> const Text<5>& { return e.cbsax_cbsa; },
      [](const CbsaEntry& e) -> const Text<8>& { return e.cbsax_eff_date; });
  // Collects the dates of each area, so that the comparison below fails for an area that lacks a
  // year as well as for one with a date too many.
  std::map<std::string, std::set<std::string>> years;
  int rural_states = 0, listed_rural = 0;
  for (std::size_t n = 1; n <= t.cbsa_rows; ++n) {
    const CbsaEntry& e = t.cbsa->entry(n);
    const long long index = e.cbsax_wage_index.whole();
    EXPECT_TRUE(index >= 3000 && index <= 20000) << e.cbsax_cbsa.str();
    years[e.cbsax_cbsa.str()].insert(e.cbsax_eff_date.str());
    // Only rows of 2017 are counted, or an area with a row for each year would count twice. The
    // conditional picks one of the two counters, and the increment applies to the one picked.
    if (e.cbsax_eff_date.equals("20170101") && is_rural_area(e.cbsax_cbsa))
      ++(e.cbsax_cbsa.view().starts_with("999") ? rural_states : listed_rural);
  }
  for (const auto& [area, dates] : years)
    EXPECT_EQ(dates, (std::set<std::string>{"20160101", "20170101"})) << area;
  for (const char* area : {"10180", "10200", "99901", "99905", "50001", "50183"})
    EXPECT_EQ(years.count(area), 1u) << area;
  EXPECT_GE(rural_states, 40);
  EXPECT_GE(listed_rural, 5);
}

TEST(DefaultReferenceData, WeightsOfThe153Groups) {
  const FixtureTables t = default_tables();
  expect_codes_grouped(
      *t.hrg, t.hrg_rows, [](const HrgTableEntry& e) -> const Text<5>& { return e.tb_hrg_hrg; },
      [](const HrgTableEntry& e) -> const Text<8>& { return e.tb_hrg_effdate; });
  // Builds the full list of codes: 5 + 3 + 5 + 3 + 1 = 17 pairs of equation and therapy level,
  // times 3 clinical and 3 functional levels, is 153. The blank at the end matches the form in
  // which the table keeps these codes.
  std::set<std::string> expected;
  const std::map<char, std::string> therapy_levels = {
      {'1', "KLMNP"}, {'2', "KLM"}, {'3', "KLMNP"}, {'4', "KLM"}, {'5', "K"}};
  for (const auto& [equation, levels] : therapy_levels)
    for (char clinical : std::string("ABC"))
      for (char functional : std::string("FGH"))
        for (char therapy : levels)
          expected.insert(std::string{equation, clinical, functional, therapy, ' '});
  ASSERT_EQ(expected.size(), 153u);
  std::set<std::string> of_2017;
  for (std::size_t n = 1; n <= t.hrg_rows; ++n) {
    const HrgTableEntry& e = t.hrg->entry(n);
    const long long weight = e.tb_hrg_wgts.whole();
    EXPECT_TRUE(weight >= 5500 && weight <= 36000) << e.tb_hrg_hrg.str();
    // The sets are compared for 2017 alone, and a code that is missing or extra fails. Rows of
    // other dates are held only to the weight range and the grouping.
    if (e.tb_hrg_effdate.equals("20170101")) of_2017.insert(e.tb_hrg_hrg.str());
  }
  EXPECT_EQ(of_2017, expected);
}

TEST(DefaultReferenceData, PublishedPerVisitRatesOf2017) {
  const FixtureTables t = default_tables();
  const std::map<std::string, std::pair<std::string, std::string>> per_visit = {
      {"0420", {"000015505", "000015203"}}, {"0430", {"000015611", "000015306"}},
      {"0440", {"000016852", "000016523"}}, {"0550", {"000014184", "000013907"}},
      {"0560", {"000022736", "000022292"}}, {"0570", {"000006423", "000006297"}}};
  std::set<std::string> seen;
  for (std::size_t n = 1; n <= t.rev_rows; ++n) {
    const RevTableEntry& e = t.rev->entry(n);
    if (!e.tb_rev_effdate.equals("20170101")) continue;
    // at() throws for a revenue code outside the six, so an unexpected row of 2017 fails the test
    // instead of being skipped. The count of `seen` at the end catches the opposite case, a code
    // without a row.
    const auto& [submitted, not_submitted] = per_visit.at(e.tb_rev_code.str());
    EXPECT_EQ(e.tb_rev_doll_rate_nrural.view(), submitted);
    EXPECT_EQ(e.tb_doll_rate_nrural_nosubmit.view(), not_submitted);
    // The rural add-on of 3%, rounded to the cent.
    const long long urban = e.tb_rev_doll_rate_nrural.whole();
    // The amounts are whole cents, and adding 50 before the division rounds half up. For 0440,
    // 16852 * 103 = 1735756, which gives 17358 cents where plain division would give 17357.
    EXPECT_EQ(e.tb_rev_doll_rate_rural.whole(), (urban * 103 + 50) / 100);
    seen.insert(e.tb_rev_code.str());
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(DefaultReferenceData, PricesAClaimOf2017) {
  const FixtureTables t = default_tables();
  testing::PricingAreas areas;
  // 10 + 3 + 3 makes 16 therapy visits, enough for the recoding to 2BFLS. This exercises the
  // shipped weights, rates and wage index in one pricing.
  ClaimRecord claim = standard_claim_2017().visits({10, 3, 3, 4, 1, 2}).claim();
  DriverOutcome outcome = areas.price(t, claim);
  EXPECT_EQ(outcome.calculator, "HHCAL170");
  EXPECT_EQ(field(claim, "hha_hrg_output_code_1"), "2BFLS");
  EXPECT_NE(field(claim, "hha_hrg_wgts_1"), "000000");
  EXPECT_EQ(field(claim, "hha_revenue_doll_rate_1"), "000015505");
  EXPECT_EQ(field(claim, "hha_revenue_doll_rate_6"), "000006423");
  EXPECT_EQ(areas.hold_cbsa.hold_cbsa_wageind.view(), "008100");

  // A rural area together with indicator 2 selects the rural rate for data not submitted, a column
  // that the test of the per-visit rates does not compare.
  ClaimRecord rural =
      standard_claim_2017().set("hha_cbsa", "99905").set("hha_init_pay_indicator", "2").claim();
  areas.price(t, rural);
  EXPECT_EQ(field(rural, "hha_revenue_doll_rate_4"), "000014324");  // 139.07 plus 3%
}

}  // namespace
}  // namespace quorvelin
