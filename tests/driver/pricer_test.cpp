// The shared pricer: what a claim is priced to depends neither on the claims priced before it
// with the same pricer nor on whether its trace is wanted.

#include "driver/pricer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "driver/calculator_modules.hpp"
#include "records/claim_builder.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;

std::shared_ptr<const PricingTables> default_pricing_tables() {
  const std::string data = std::string(QUORVELIN_SOURCE_DIR) + "/data/";
  auto tables = make_reference_tables();
  FileErrors errors{};
  load_reference_tables_from({data + "CBSAX.txt", data + "HRG.txt", data + "REV.txt"}, *tables,
                             errors);
  EXPECT_FALSE(errors.any());
  return make_pricing_tables(std::move(tables));
}

// The standard final claim of 2017 with the given visits on its six lines.
ClaimBuilder paid_claim(std::array<int, 6> visits = {3, 1, 1, 5, 1, 1}) {
  return testing::standard_claim_2017().visits(visits);
}

// Units of fifteen minutes on every line, enough for an outlier payment.
ClaimBuilder with_outlier_units(ClaimBuilder b) {
  for (int n = 1; n <= 6; ++n) b.set(testing::line_field("hha_revenue_qty_outl_units", n), "400");
  return b;
}

TEST(Pricer, EveryClaimStartsFromTheSameWorkAreas) {
  CalculatorModules no_modules("");
  Pricer pricer(default_pricing_tables(), no_modules);
  ClaimRecord paid = paid_claim().claim();
  PricingTrace trace;
  const PricingResult outcome = pricer.price(paid, &trace);
  EXPECT_EQ(outcome.calculator, "HHCAL170");
  EXPECT_EQ(paid.hha_outputs.hha_total_payment.view(), "000141326");
  EXPECT_EQ(pricer.hold_cbsa().hold_cbsa_wageind.view(), "008100");
  EXPECT_EQ(trace.path, PricingPath::kCaseMix);

  // Stopped by the bill type before its wage index is looked up: nothing of the claim before
  // shows, neither in the wage index row nor in the trace.
  ClaimRecord rejected = paid_claim().set("hha_tob", "999").claim();
  const PricingResult stopped = pricer.price(rejected, &trace);
  EXPECT_TRUE(rejected.rtc_is("10"));
  EXPECT_EQ(stopped.calculator, "");
  EXPECT_EQ(pricer.hold_cbsa().hold_cbsa_wageind.view(), "000000");
  EXPECT_EQ(trace.path, PricingPath::kNone);

  // The first claim again is priced byte for byte as the first time.
  ClaimRecord again = paid_claim().claim();
  pricer.price(again);
  EXPECT_EQ(std::memcmp(&again, &paid, sizeof again), 0);
}

// The desk asks for the trace, batch only for JSON Lines: both must get the same claim, with
// or without outlier units, and the same as the driver's literal scans give.
TEST(Pricer, ATraceChangesNothingOfThePricedClaim) {
  const std::shared_ptr<const PricingTables> tables = default_pricing_tables();
  struct Case {
    const char* name;
    ClaimRecord claim;
    bool outlier;
  };
  const Case cases[] = {
      {"case-mix episode", paid_claim().claim(), false},
      {"many visits without outlier units", paid_claim({60, 40, 20, 90, 30, 50}).claim(), false},
      {"many visits with outlier units",
       with_outlier_units(paid_claim({60, 40, 20, 90, 30, 50})).claim(), true},
      {"low-utilisation episode", paid_claim({1, 0, 0, 1, 0, 0}).claim(), false},
      {"initial claim", paid_claim().set("hha_tob", "322").claim(), false},
      {"rejected bill type", paid_claim().set("hha_tob", "999").claim(), false},
  };
  for (const Case& c : cases) {
    CalculatorModules no_modules("");
    Pricer traced_pricer(tables, no_modules);
    Pricer plain_pricer(tables, no_modules);
    ClaimRecord traced = c.claim;
    ClaimRecord plain = c.claim;
    PricingTrace trace;
    const PricingResult with = traced_pricer.price(traced, &trace);
    const PricingResult without = plain_pricer.price(plain);
    EXPECT_EQ(std::memcmp(&traced, &plain, sizeof traced), 0) << c.name;
    EXPECT_EQ(
        std::memcmp(&traced_pricer.hold_cbsa(), &plain_pricer.hold_cbsa(), sizeof(HoldCbsaRecord)),
        0)
        << c.name;
    EXPECT_EQ(with.calculator, without.calculator) << c.name;
    EXPECT_EQ(traced.hha_outputs.hha_outlier_payment.value().is_positive(), c.outlier) << c.name;

    // The literal scans of the same tables, from the same starting work areas.
    ClaimRecord scanned = c.claim;
    HoldMsaRecord hold_msa;
    HoldCbsaRecord hold_cbsa;
    VersionArea version;
    reset_hold_records(hold_msa, hold_cbsa);
    std::memset(&version, 0, sizeof version);
    const ReferenceTables& t = *tables->tables;
    HHDRV170(hold_msa, t.msa, hold_cbsa, t.cbsa, t.hrg, t.rev, scanned, version, tables->routes,
             no_modules);
    EXPECT_EQ(std::memcmp(&scanned, &plain, sizeof scanned), 0) << c.name;
    EXPECT_EQ(std::memcmp(&hold_cbsa, &plain_pricer.hold_cbsa(), sizeof hold_cbsa), 0) << c.name;
  }
}

// The one result every front end renders: the status comes from the return code by the one
// table, or says that no calculator could be called.
TEST(Pricer, TheResultSaysWhatBecameOfTheClaimAndWhy) {
  const std::shared_ptr<const PricingTables> tables = default_pricing_tables();
  CalculatorModules modules{QUORVELIN_TEST_MODULES};
  Pricer pricer(tables, modules);
  const auto of_2016 = [](const char* provider_id) {
    return paid_claim()
        .set("hha_provider_id", provider_id)
        .set("hha_serv_from_date", "20161101")
        .set("hha_admit_date", "20161101")
        .set("hha_serv_thru_date", "20161231");
  };
  struct Case {
    const char* name;
    ClaimBuilder claim;
    PricingStatus status;
    const char* calculator;
    const char* message_start;
    bool traced;
  };
  const Case cases[] = {
      {"paid in 2017", paid_claim(), PricingStatus::kPriced, "HHCAL170",
       "FINAL PAYMENT WHERE NO OUTLIER APPLIES.", true},
      {"stopped by the driver", paid_claim().set("hha_tob", "999"), PricingStatus::kRejected, "",
       "INVALID TOB .", false},
      {"paid by an older module", of_2016("123456"), PricingStatus::kPriced, "HHCAL160",
       "FINAL PAYMENT WHERE NO OUTLIER APPLIES.", false},
      {"an older module's own code", of_2016("RC17"), PricingStatus::kUnknown, "HHCAL160",
       "An undefined payment code was generated.", false},
      {"a code that is not two digits", of_2016("RCA1"), PricingStatus::kUnknown, "HHCAL160",
       "An undefined payment code was generated.", false},
      {"an older module that is missing", of_2016("123456"), PricingStatus::kNotPriced, "HHCAL160",
       "The calculator HHCAL160", false},
  };
  CalculatorModules none{std::string(QUORVELIN_TEST_MODULES) + "/no-such-folder"};
  Pricer without_modules(tables, none);
  for (const Case& c : cases) {
    ClaimRecord claim = c.claim.claim();
    PricingTrace trace;
    Pricer& priced_by = c.status == PricingStatus::kNotPriced ? without_modules : pricer;
    const PricingResult result = priced_by.price(claim, &trace);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.calculator, c.calculator) << c.name;
    EXPECT_TRUE(result.message.starts_with(c.message_start)) << c.name << ": " << result.message;
    EXPECT_EQ(result.trace != nullptr, c.traced) << c.name;
    EXPECT_EQ(result.claim, &claim) << c.name;
    EXPECT_EQ(result.wage_index_row, &priced_by.hold_cbsa()) << c.name;
    EXPECT_EQ(result.failure.empty(), c.status != PricingStatus::kNotPriced) << c.name;
    ASSERT_NE(result.problems, nullptr);
    EXPECT_TRUE(result.problems->items().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvelin
