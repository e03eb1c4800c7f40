#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

#include "driver/calculator_modules.hpp"
#include "driver/older_claim_layout.hpp"
#include "driver_fixture.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::FixtureTables;
using testing::line_field;
using testing::PricingAreas;
using testing::set_field;
using testing::standard_claim_2017;

// Every named field of the claim holds characters of its own, so a field copied to the wrong
// place shows.
ClaimRecord claim_with_distinct_fields() {
  ClaimRecord claim;
  // Gives bytes that belong to no named field a known value too, so that the fillers can be
  // compared after a round trip.
  std::memset(&claim, 'q', sizeof(claim));
  int i = 0;
  for (const ClaimField& f : claim_fields()) {
    // Field i starts i characters into the alphabet or the digits, so neighbours of one kind
    // differ: a numeric field with i = 3 and width 4 holds "3456". The pattern repeats after 26
    // text or 10 numeric steps.
    for (std::size_t k = 0; k < f.width; ++k)
      f.data(claim)[k] = f.kind == FieldKind::kText ? static_cast<char>('A' + (i + k) % 26)
                                                    : static_cast<char>('0' + (i + k) % 10);
    ++i;
  }
  return claim;
}

TEST(OlderClaimLayout, BuiltFieldByFieldFromTheClaim) {
  ClaimRecord claim = claim_with_distinct_fields();
  set_field(claim, "hha_revenue_doll_rate_2", "00001234r");  // sign-carrying last character
  const OlderClaimRecord older = build_older_claim_record(claim);
  // Everything before the revenue lines, and the output block through the agency payment total.
  EXPECT_EQ(std::memcmp(older.claim_head, &claim, offsetof(ClaimRecord, hha_revenue_data)), 0);
  // The length is the distance between two offsets in the claim, so the comparison ends just
  // before filler_599.
  EXPECT_EQ(std::memcmp(older.claim_tail, &claim.hha_outputs,
                        offsetof(ClaimRecord, filler_599) - offsetof(ClaimRecord, hha_outputs)),
            0);
  for (int n = 1; n <= 6; ++n) {
    const OlderRevenueLine& wk = older.wk_revenue_data[n - 1];
    EXPECT_EQ(wk.wk_revenue_code.str(), field(claim, line_field("hha_revenue_code", n)));
    EXPECT_EQ(wk.wk_revenue_qty_cov_visits.view(),
              field(claim, line_field("hha_revenue_qty_cov_visits", n)));
    EXPECT_EQ(wk.wk_revenue_earliest_date.view(),
              field(claim, line_field("hha_revenue_earliest_date", n)));
    EXPECT_EQ(wk.wk_revenue_cost.view(), field(claim, line_field("hha_revenue_cost", n)));
    EXPECT_EQ(wk.wk_revenue_add_on_visit_amt.view(),
              field(claim, line_field("hha_revenue_add_on_visit_amt", n)));
    if (n != 2) {
      EXPECT_EQ(wk.wk_revenue_doll_rate.view(),
                field(claim, line_field("hha_revenue_doll_rate", n)));
    }
  }
  // The older field takes the digit without its sign: 'r' is 0x72 in ASCII, its low four bits are
  // 2, so "00001234r" arrives as "000012342".
  EXPECT_EQ(older.wk_revenue_data[1].wk_revenue_doll_rate.view(), "000012342");
}

TEST(OlderClaimLayout, RoundTripBlanksTheOutlierUnitsAndNothingElse) {
  const ClaimRecord before = claim_with_distinct_fields();
  ClaimRecord claim = before;
  // The older record is complete before the copy back starts, so the claim can be both source and
  // target.
  copy_back_older_claim_record(build_older_claim_record(claim), claim);
  for (const ClaimField& f : claim_fields()) {
    // The outlier units come back as five blanks, not zeros and not their old value; a calculator
    // called after this cannot rely on them.
    if (f.name.starts_with("hha_revenue_qty_outl_units_"))
      EXPECT_EQ(f.chars(claim), "     ") << f.name;
    else
      EXPECT_EQ(f.chars(claim), f.chars(before)) << f.name;
  }
  // The loop goes by claim_fields(), so the two fillers are compared here by their raw bytes.
  EXPECT_EQ(std::memcmp(claim.filler_36.bytes, before.filler_36.bytes, 9), 0);
  EXPECT_EQ(std::memcmp(claim.filler_599.bytes, before.filler_599.bytes, 51), 0);
}

class OlderCalculators : public ::testing::Test {
 protected:
  static ClaimRecord claim_through(std::string_view from, std::string_view through) {
    return standard_claim_2017()
        .set("hha_serv_from_date", from)
        .set("hha_admit_date", from)
        .set("hha_serv_thru_date", through)
        .set("hha_revenue_qty_outl_units_1", "00012")
        .claim();
  }
  FixtureTables tables = FixtureTables::standard();
  PricingAreas areas;
  CalculatorModules modules{QUORVELIN_TEST_MODULES};
};

TEST_F(OlderCalculators, ClaimOf2016IsPricedByTheModuleAndCopiedBack) {
  ClaimRecord claim = claim_through("20161101", "20161231");
  DriverOptions options;
  DriverOutcome outcome = areas.price(tables, claim, options, &modules);
  EXPECT_EQ(outcome.calculator, "HHCAL160");
  EXPECT_FALSE(outcome.calculator_missing) << outcome.failure;
  EXPECT_EQ(areas.version.calculator_version.view(), "C2016.0");
  EXPECT_EQ(field(claim, "hha_rtc"), "00");
  EXPECT_EQ(field(claim, "hha_total_payment"), "000008000");  // the wage index of HOLD-CBSA
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(field(claim, line_field("hha_revenue_cost", n)),
              field(claim, line_field("hha_revenue_doll_rate", n)));
    // Blank units on each line show that the claim really went through the older layout and back.
    EXPECT_EQ(field(claim, line_field("hha_revenue_qty_outl_units", n)), "     ") << n;
  }
  // Cost and rate agreeing above would not show that the rate is right; this ties it to the
  // fixture table.
  EXPECT_EQ(field(claim, "hha_revenue_doll_rate_1"), testing::fixture_rate('6', 1, 1));
}

// Before the mend a module that could not be loaded left the claim looking priced.
TEST_F(OlderCalculators, MissingModuleLeavesTheClaimAsItWasBeforeTheCall) {
  const std::pair<const char*, const char*> cases[] = {
      {"20141115", "HHCAL145"},  // no such file
      {"20151115", "HHCAL152"},  // file without its entry point
  };
  for (const auto& [through, module] : cases) {
    // The first four characters of the through date give the year, so "20141115" starts on
    // "20141001".
    ClaimRecord claim = claim_through(std::string(through, 4) + "1001", through);
    DriverOptions options;
    DriverOutcome outcome = areas.price(tables, claim, options, &modules);
    EXPECT_EQ(outcome.calculator, module);
    EXPECT_TRUE(outcome.calculator_missing) << through;
    EXPECT_NE(outcome.failure.find(module), std::string::npos) << outcome.failure;
    EXPECT_NE(outcome.failure.find(through), std::string::npos) << outcome.failure;
    // What the driver wrote stays; nothing came back from a calculator.
    EXPECT_EQ(field(claim, "hha_revenue_qty_outl_units_1"), "00012");
    EXPECT_EQ(field(claim, "hha_total_payment"), "000000000");
    EXPECT_EQ(field(claim, "hha_hrg_wgts_1"), "005000");
    EXPECT_EQ(field(claim, "hha_revenue_doll_rate_1"), testing::fixture_rate('6', 1, 1));
    // Both cases share one version area, and it must still be all NULs: neither call may write a
    // version text.
    EXPECT_EQ(areas.version.calculator_version.view(), std::string(7, '\0'));
  }
  // HHCAL152 was already asked for in the loop, through the same modules object; a repeated
  // request must still give the full reason.
  ClaimRecord claim = claim_through("20151001", "20151115");
  DriverOptions options;
  EXPECT_NE(
      areas.price(tables, claim, options, &modules).failure.find("has no entry point HHCAL152"),
      std::string::npos);
}

// The front ends name the folder through the settings; the driver reads no environment.
TEST_F(OlderCalculators, FolderComesFromTheSettingsAndMustBeAbsolute) {
  const char* saved = std::getenv("QUORVELIN_MODULES");
  // The value is copied because a later setenv may invalidate the pointer from getenv; after this,
  // saved only tells set from unset.
  const std::string restore = saved != nullptr ? saved : "";
  const auto price_2016 = [&] {
    ClaimRecord claim = claim_through("20161101", "20161231");
    // A new modules object for each call makes the folder be read from the settings again after
    // every change below.
    CalculatorModules of_the_settings(module_folder());
    return areas.price(tables, claim, {}, &of_the_settings);
  };

  setenv("QUORVELIN_MODULES", QUORVELIN_TEST_MODULES, 1);
  EXPECT_FALSE(price_2016().calculator_missing);

  unsetenv("QUORVELIN_MODULES");
  DriverOutcome unset = price_2016();
  EXPECT_TRUE(unset.calculator_missing);
  EXPECT_NE(unset.failure.find("QUORVELIN_MODULES"), std::string::npos) << unset.failure;

  // A variable that is set but empty must lead to a missing calculator, just as an unset one does.
  setenv("QUORVELIN_MODULES", "", 1);
  EXPECT_TRUE(price_2016().calculator_missing);

  setenv("QUORVELIN_MODULES", "test-modules", 1);  // would be looked up in the current folder
  DriverOutcome relative = price_2016();
  EXPECT_TRUE(relative.calculator_missing);
  EXPECT_NE(relative.failure.find("absolute"), std::string::npos) << relative.failure;

  // Later tests in this process must find the variable as it was, and unset is not the same as
  // empty. The checks above are EXPECTs, which do not return early, so this is always reached.
  if (saved != nullptr)
    setenv("QUORVELIN_MODULES", restore.c_str(), 1);
  else
    unsetenv("QUORVELIN_MODULES");
}

TEST_F(OlderCalculators, ThreadsShareTheModulesOfTheRun) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element and the vector never grows, so the counts need no lock.
  std::vector<int> priced(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // The work areas belong to one thread; only the tables and the modules are shared.
      PricingAreas own;
      DriverOptions options;
      for (int i = 0; i < 50; ++i) {
        ClaimRecord claim = claim_through("20161101", "20161231");
        DriverOutcome outcome = own.price(tables, claim, options, &modules);
        if (!outcome.calculator_missing && field(claim, "hha_total_payment") == "000008000")
          ++priced[t];
      }
    });
  }
  // The counts may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(priced[t], 50) << t;
}

}  // namespace
}  // namespace quorvelin
