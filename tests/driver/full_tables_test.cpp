// Every lookup of the index against the literal scan on tables filled to capacity (6000 areas,
// 4000 case-mix rows, 200 revenue rows): so many codes that their homes collide and probes step
// on to later slots, runs of two rows and of one, codes whose rows come back after another
// code's (only the first run counts), and codes the tables do not hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/calculator_modules.hpp"
#include "driver/lookup_index.hpp"
#include "driver/table_scan.hpp"
#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::FixtureTables;
using testing::PricingAreas;
using testing::standard_claim_2017;

std::string digits(long long value, int width) {
  std::string text = std::to_string(value);
  return std::string(width - text.size(), '0') + text;
}

const char* const kDates[] = {"20160101", "20170101", "20170701", "20180101"};

// The tables and, for each, the codes to look up: every code loaded and as many that are not.
struct FullTables {
  FixtureTables t;
  std::vector<std::string> areas;
  std::vector<std::string> groups;
  std::vector<std::string> revenue_codes;
};

FullTables full_tables() {
  FullTables f;
  // Areas of one and of two rows; every 97th area's later row comes after another area's.
  for (long long k = 0; f.t.cbsa_rows < kCbsaCapacity; ++k) {
    const std::string area = digits(10000 + k * 7, 5);
    f.areas.push_back(area);
    f.t.cbsa_row(area, kDates[k % 2], digits(8000 + k % 3000, 6));
    if (k % 3 != 0 && f.t.cbsa_rows < kCbsaCapacity)
      f.t.cbsa_row(area, kDates[1 + k % 3], k % 89 == 0 ? "00x000" : digits(9000 + k, 6));
  }
  for (long long k = 0; f.t.hrg_rows < kHrgCapacity; ++k) {
    const std::string code = k % 5 == 0 ? std::string("1") + static_cast<char>('A' + k % 26) +
                                              static_cast<char>('A' + k / 26 % 26) +
                                              static_cast<char>('A' + k / 676 % 26) + " "
                                        : "9" + digits(k, 4);
    f.groups.push_back(code);
    f.t.hrg_row(code, kDates[k % 3], digits(5000 + k, 6), code, digits(4000 + k, 6));
    if (k % 2 == 0 && f.t.hrg_rows < kHrgCapacity)
      f.t.hrg_row(code, kDates[1 + k % 3], k % 71 == 0 ? "0x0000" : digits(6000 + k, 6));
  }
  for (long long k = 0; f.t.rev_rows < kRevCapacity; ++k) {
    const std::string code = digits(100 + k * 3, 4);
    f.revenue_codes.push_back(code);
    std::array<std::string, 8> rates;
    for (int c = 0; c < 8; ++c) rates[c] = digits(10000 + k * 10 + c, 9);
    f.t.rev_row(code, kDates[k % 2], rates);
    if (k % 4 != 0 && f.t.rev_rows < kRevCapacity) {
      if (k % 7 == 0) rates[3] = "00000x000";
      f.t.rev_row(code, kDates[2], rates);
    }
  }
  // A code whose rows come back after other codes' rows: the last entries repeat early codes.
  f.t.cbsa->entry(kCbsaCapacity).cbsax_cbsa.assign(f.areas[1]);
  f.t.hrg->entry(kHrgCapacity).tb_hrg_hrg.assign(f.groups[1]);
  f.t.rev->entry(kRevCapacity).tb_rev_code.assign(f.revenue_codes[1]);
  // Codes no row carries, of the same forms.
  for (long long k = 0; k < 3000; ++k) f.areas.push_back(digits(10003 + k * 7, 5));
  for (long long k = 0; k < 2000; ++k) f.groups.push_back("8" + digits(k, 4));
  for (long long k = 0; k < 100; ++k) f.revenue_codes.push_back(digits(101 + k * 3, 4));
  return f;
}

template <std::size_t N>
Text<N> text(const std::string& chars) {
  Text<N> code;
  code.assign(chars);
  return code;
}

// The scan and the index select the same row of the same entry, for every code and every
// date the rows are taken by, and the index's probes did step past colliding homes.
template <typename Rows, typename Table, typename Index>
void expect_index_as_scan(const Table& table, const Index& index,
                          const std::vector<std::string>& codes) {
  const auto scan = scanned_runs<Rows>(table);
  std::size_t stepped = 0;
  for (const std::string& chars : codes) {
    const Text<Rows::kCodeWidth> code = text<Rows::kCodeWidth>(chars);
    stepped += index.by_code.steps_from_home(code) > 0 ? 1 : 0;
    for (const char* date : kDates) {
      const DateKey key = date_order_key(text<8>(date));
      const auto by_date = [key](const typename Rows::Row& row) { return row.effective <= key; };
      const auto in_year = [key](const typename Rows::Row& row) {
        return in_year_up_to(row.effective, key);
      };
      for (int take = 0; take < 2; ++take) {
        const auto expected =
            take == 0 ? scan.last_row_of_run(code, by_date) : scan.last_row_of_run(code, in_year);
        const auto actual =
            take == 0 ? index.last_row_of_run(code, by_date) : index.last_row_of_run(code, in_year);
        ASSERT_EQ(actual.run, expected.run) << chars << " " << date;
        ASSERT_EQ(actual.row != nullptr, expected.row.has_value()) << chars << " " << date;
        if (!expected.row) continue;
        ASSERT_EQ(actual.entry, expected.entry) << chars << " " << date;
        ASSERT_EQ(actual.row->effective, expected.row->effective) << chars << " " << date;
      }
    }
  }
  EXPECT_GT(stepped, codes.size() / 10) << "the codes' homes should collide";
}

TEST(FullTables, EveryLookupOfTheIndexAsTheLiteralScan) {
  const FullTables f = full_tables();
  ASSERT_EQ(f.t.cbsa_rows, kCbsaCapacity);
  ASSERT_EQ(f.t.hrg_rows, kHrgCapacity);
  ASSERT_EQ(f.t.rev_rows, kRevCapacity);
  const LookupIndex index = build_lookup_index(*f.t.cbsa, *f.t.msa, *f.t.hrg, *f.t.rev);
  expect_index_as_scan<CbsaRows>(*f.t.cbsa, index.cbsa, f.areas);
  expect_index_as_scan<HrgRows>(*f.t.hrg, index.hrg, f.groups);
  expect_index_as_scan<RevRows>(*f.t.rev, index.rev, f.revenue_codes);
}

// Priced through the driver, with and without the index, on the full tables: a final claim
// whose review indicator is neither 'Y' nor 'N' stops at its first effective row with "25",
// whatever probe found the code.
TEST(FullTables, ReviewIndicatorStopsAtEveryCodeThroughTheIndex) {
  const FullTables f = full_tables();
  const LookupIndex index = build_lookup_index(*f.t.cbsa, *f.t.msa, *f.t.hrg, *f.t.rev);
  CalculatorModules no_modules{""};
  int stopped = 0;
  for (std::size_t n = 0; n < 400; ++n) {
    const std::string& group = f.groups[n * 7 % f.groups.size()];
    ClaimBuilder b = standard_claim_2017();
    b.set("hha_cbsa", f.areas[n * 13 % 3000])
        .set("hha_hrg_input_code_1", group)
        .set("hha_med_review_indicator_1", n % 2 ? "X" : " ")
        .visits({1, 0, 0, 2, 0, 0});  // a low-utilisation episode keeps its code as billed
    for (int line = 1; line <= 6; ++line)
      b.set(testing::line_field("hha_revenue_code", line), f.revenue_codes[(n + line) % 100]);
    const ClaimRecord claim = b.claim();
    std::string priced[2];
    for (int with_index = 0; with_index < 2; ++with_index) {
      ClaimRecord c = claim;
      PricingAreas areas;
      DriverOptions options;
      options.index = with_index ? &index : nullptr;
      areas.price(f.t, c, options, &no_modules);
      priced[with_index] = testing::claim_bytes(c);
      if (with_index && c.rtc_is("25")) ++stopped;
    }
    ASSERT_EQ(priced[1], priced[0]) << "claim " << n << " group " << group;
  }
  EXPECT_GT(stopped, 100);
}

}  // namespace
}  // namespace quorvelin
