// The lookup index stands in for the scan from entry 1 and must never change a result. Random
// tables from a small alphabet of codes give runs of a code that are interrupted by other codes
// (only the first run counts), hex FF entries inside and after the loaded rows, codes that are
// FF in part, and runs that end at the table's last entry; random claims are priced with and
// without the index and must come out byte for byte the same.

#include "driver/lookup_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "driver/calculator_modules.hpp"
#include "driver/table_scan.hpp"
#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::FixtureTables;
using testing::PricingAreas;
using testing::standard_claim_2017;

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  bool percent(int p) { return below(100) < p; }
  template <typename T, std::size_t N>
  const T& one_of(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }
  std::string digits(int width) {
    std::string s;
    for (int i = 0; i < width; ++i) s.push_back(static_cast<char>('0' + below(10)));
    return s;
  }
  // Mostly digits; now and then a value the lookups must refuse.
  std::string number(int width) {
    std::string s = digits(width);
    if (percent(3)) s[below(width)] = 'x';
    return s;
  }

 private:
  std::mt19937 engine_;
};

const std::string kAllFf5(5, '\xFF');
const std::string kAllFf4(4, '\xFF');

const std::string kAreas[] = {"10180", "99901",    "50001",
                              "10200", "1018\xFF", "\xFF\xFF\xFF\xFF\xFF"};
const std::string kMsaAreas[] = {"0180", "9901", "0001", "0200", "\xFF\xFF\xFF\xFF"};
const std::string kGroups[] = {"1AFK ", "1AFL ", "1BFK ", "1AGK ", "2AFK ",
                               "2AFL ", "3AFK ", "4AFK ", "5AFK ", "5BGK ",
                               "6ABC1", "0ABC2", "1AFKS", "6ABCS", "0ABCS"};
const std::string kRevCodes[] = {"0420", "0430", "0440", "0550", "0560", "0570", "0999"};
const std::string kTableDates[] = {"20160101", "20170101", "20170401", "20171001",
                                   "20180101", "20040101", "20041001", "20161231"};
// Dates no file should hold, compared by character code all the same: blanks and hex FF after
// the year, a blank date.
const std::string kOddDates[] = {"2017    ", "2017\xFF\xFF\xFF\xFF",
                                 "        ", "20170429",
                                 "20171115", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"};

// Effective dates, most of them early enough for the claims so that lookups get far.
std::string table_date(Draw& draw) {
  const char* early[] = {"20160101", "20170101", "20040101"};
  if (draw.percent(3)) return draw.one_of(kOddDates);
  return draw.percent(80) ? draw.one_of(early) : draw.one_of(kTableDates);
}

// How many rows are loaded (the rest stays FF); the whole table half of the time, so that runs
// reach the last entry.
template <typename Table>
std::size_t loaded_rows(Draw& draw) {
  return draw.percent(50) ? Table::capacity : 1 + draw.below(static_cast<int>(Table::capacity));
}

// The next code: the one before (a run), an FF entry, or any code of the alphabet.
template <std::size_t N>
std::string next_code(Draw& draw, const std::string& previous, const std::string (&alphabet)[N],
                      const std::string& all_ff) {
  if (!previous.empty() && draw.percent(55)) return previous;
  if (draw.percent(4)) return all_ff;
  return draw.one_of(alphabet);
}

FixtureTables random_tables(Draw& draw) {
  FixtureTables t;
  std::string code;
  for (std::size_t n = loaded_rows<CbsaTable>(draw); t.cbsa_rows < n;) {
    code = next_code(draw, code, kAreas, kAllFf5);
    const std::string date = draw.percent(60)   ? "20170101"
                             : draw.percent(90) ? draw.one_of(kTableDates)
                                                : draw.one_of(kOddDates);
    t.cbsa_row(code, date, draw.number(6));
  }
  code.clear();
  for (std::size_t n = loaded_rows<HrgTable>(draw); t.hrg_rows < n;) {
    code = next_code(draw, code, kGroups, kAllFf5);
    t.hrg_row(code, table_date(draw), draw.number(6), draw.one_of(kGroups), draw.number(6));
  }
  code.clear();
  for (std::size_t n = loaded_rows<RevTable>(draw); t.rev_rows < n;) {
    code = next_code(draw, code, kRevCodes, kAllFf4);
    std::array<std::string, 8> rates;
    for (std::string& rate : rates) rate = draw.number(9);
    t.rev_row(code, table_date(draw), rates);
  }
  // The MSA table has no file: fill it here so the older lookup is exercised too.
  code.clear();
  for (std::size_t n = 1; n <= loaded_rows<MsaTable>(draw); ++n) {
    code = next_code(draw, code, kMsaAreas, kAllFf4);
    MsaEntry& e = t.msa->entry(n);
    e.tb_msa.assign(code);
    e.tb_effdate.assign(table_date(draw));
    e.tb_wageind.assign_chars(draw.number(6));
  }
  return t;
}

ClaimRecord random_claim(Draw& draw) {
  const char* tobs[] = {"329", "322", "339", "327"};
  const char* throughs[] = {"20170429", "20171115", "20170101", "20161231", "20040601"};
  const char* indicators[] = {"N", "N", "Y", "X"};
  ClaimBuilder b = standard_claim_2017();
  b.set("hha_tob", draw.one_of(tobs))
      .set("hha_cbsa", draw.percent(70)   ? kAreas[draw.below(4)]
                       : draw.percent(80) ? draw.one_of(kAreas)
                                          : "12345")
      .set("hha_serv_thru_date", draw.one_of(throughs))
      .set("hha_episode_timing", draw.percent(50) ? "0" : (draw.percent(50) ? "1" : "3"))
      .set("hha_recode_digit", draw.percent(50) ? "1" : "2");
  const char* from = draw.percent(50) ? "20170101" : "20040101";
  b.set("hha_serv_from_date", from).set("hha_admit_date", from);
  const int entries = 1 + draw.below(3);
  for (int e = 1; e <= entries; ++e) {
    const std::string& group = draw.percent(70) ? kGroups[draw.below(4)] : draw.one_of(kGroups);
    b.set(testing::line_field("hha_hrg_input_code", e), group.substr(0, 4) + "S")
        .set(testing::line_field("hha_med_review_indicator", e), draw.one_of(indicators))
        .set(testing::line_field("hha_hrg_no_of_days", e), std::to_string(draw.below(61)));
  }
  for (int line = 1; line <= 6; ++line) {
    if (draw.percent(10))
      b.set(testing::line_field("hha_revenue_code", line), draw.one_of(kRevCodes));
    b.set(testing::line_field("hha_revenue_qty_cov_visits", line), std::to_string(draw.below(9)));
  }
  return b.claim();
}

template <typename Record>
std::string bytes_of(const Record& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

struct Priced {
  std::string claim;
  std::string hold_cbsa;
  std::string hold_msa;
  std::string version;
  std::string calculator;
  bool missing;
};

Priced price(const FixtureTables& tables, ClaimRecord claim, const LookupIndex* index,
             CalculatorModules& modules) {
  PricingAreas areas;
  DriverOptions options;
  options.index = index;
  const DriverOutcome outcome = areas.price(tables, claim, options, &modules);
  return {bytes_of(claim),         bytes_of(areas.hold_cbsa),       bytes_of(areas.hold_msa),
          bytes_of(areas.version), std::string(outcome.calculator), outcome.calculator_missing};
}

LookupIndex index_of(const FixtureTables& t) {
  return build_lookup_index(*t.cbsa, *t.msa, *t.hrg, *t.rev);
}

template <typename Table, typename CodeOf, std::size_t N, typename Last>
void expect_first_entries(const Table& table, CodeOf code_of, const CodeIndex<N, Last>& index,
                          std::initializer_list<std::string> codes) {
  for (const std::string& text : codes) {
    Text<N> code;
    code.assign(text);
    const std::size_t first = find_first_row(table, code_of, code);
    EXPECT_EQ(index.first_entry(code), first) << text;
    std::uint32_t rows = 0;
    if (first != 0)
      walk_code_run(table, first, code_of, code, [&rows](const auto&, std::size_t) { ++rows; });
    EXPECT_EQ(index.run_of(code).rows, rows) << text;
  }
}

TEST(LookupIndex, FirstEntryOfEveryCodeAsTheScanFindsIt) {
  Draw draw(6);
  for (int round = 0; round < 20; ++round) {
    const FixtureTables t = random_tables(draw);
    const LookupIndex index = index_of(t);
    const auto cbsa = [](const CbsaEntry& e) -> const Text<5>& { return e.cbsax_cbsa; };
    const auto hrg = [](const HrgTableEntry& e) -> const Text<5>& { return e.tb_hrg_hrg; };
    const auto rev = [](const RevTableEntry& e) -> const Text<4>& { return e.tb_rev_code; };
    const auto msa = [](const MsaEntry& e) -> const Text<4>& { return e.tb_msa; };
    expect_first_entries(*t.cbsa, cbsa, index.cbsa.by_code,
                         {"10180", "99901", "50001", "10200", "1018\xFF", kAllFf5, "77777"});
    expect_first_entries(*t.hrg, hrg, index.hrg.by_code,
                         {"1AFK ", "5BGK ", "6ABC1", "1AFKS", kAllFf5, "9ZZZZ"});
    expect_first_entries(*t.rev, rev, index.rev.by_code, {"0420", "0570", "0999", kAllFf4, "0100"});
    expect_first_entries(*t.msa, msa, index.msa.by_code, {"0180", "0200", kAllFf4, "1234"});
  }
}

TEST(LookupIndex, EmptyTablesHoldNoCode) {
  const FixtureTables t;  // FF throughout; the MSA table zero bytes
  const LookupIndex index = index_of(t);
  EXPECT_EQ(index.cbsa.by_code.codes(), 0u);
  EXPECT_EQ(index.hrg.by_code.codes(), 0u);
  EXPECT_EQ(index.rev.by_code.codes(), 0u);
  Text<4> zeros;
  zeros.fill('\0');
  EXPECT_EQ(index.msa.by_code.codes(), 1u);
  EXPECT_EQ(index.msa.by_code.first_entry(zeros), 1u);
}

TEST(LookupIndex, PricesEveryClaimAsTheScanFromEntryOne) {
  CalculatorModules no_modules{""};  // older periods: the claim stays as the lookups left it
  Draw draw(2017);
  int claims = 0;
  int priced = 0;
  for (int round = 0; round < 20; ++round) {
    const FixtureTables t = random_tables(draw);
    const LookupIndex index = index_of(t);
    for (int n = 0; n < 500; ++n, ++claims) {
      const ClaimRecord claim = random_claim(draw);
      const Priced literal = price(t, claim, nullptr, no_modules);
      const Priced indexed = price(t, claim, &index, no_modules);
      ASSERT_EQ(indexed.claim, literal.claim) << "round " << round << " claim " << n;
      ASSERT_EQ(indexed.hold_cbsa, literal.hold_cbsa) << "round " << round << " claim " << n;
      ASSERT_EQ(indexed.hold_msa, literal.hold_msa) << "round " << round << " claim " << n;
      ASSERT_EQ(indexed.version, literal.version) << "round " << round << " claim " << n;
      ASSERT_EQ(indexed.calculator, literal.calculator) << "round " << round << " claim " << n;
      ASSERT_EQ(indexed.missing, literal.missing) << "round " << round << " claim " << n;
      if (indexed.calculator == "HHCAL170") ++priced;
    }
  }
  // The mix must reach the calculator often enough to compare more than the early returns.
  EXPECT_GT(priced, claims / 20);
}

}  // namespace
}  // namespace quorvelin
