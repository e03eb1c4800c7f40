// The shared pricer: what a claim is priced to depends neither on the claims priced before it
// with the same pricer nor on whether its trace is wanted.

#include "driver/pricer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "batch/claim_builder.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin {
namespace {

using testing::RecordBuilder;

std::shared_ptr<const PricingTables> default_tables() {
  const std::string data = std::string(QUORVELIN_SOURCE_DIR) + "/data/";
  auto tables = make_reference_tables();
  FileErrors errors{};
  load_reference_tables_from({data + "CBSAX.txt", data + "HRG.txt", data + "REV.txt"}, *tables,
                             errors);
  EXPECT_FALSE(errors.any());
  return make_pricing_tables(std::move(tables));
}

// A final claim of 2017 with the given visits on its six lines.
RecordBuilder paid_claim(const char* const (&visits)[6] = {"003", "001", "001", "005", "001",
                                                           "001"}) {
  RecordBuilder b;
  b.set("hha_tob", "329")
      .set("hha_cbsa", "10180")
      .set("hha_serv_from_date", "20170301")
      .set("hha_serv_thru_date", "20170429")
      .set("hha_admit_date", "20170301")
      .set("hha_hrg_input_code_1", "1AFKS")
      .set("hha_hrg_no_of_days_1", "060")
      .set("hha_pep_indicator", "N")
      .set("hha_init_pay_indicator", "0")
      .set("hha_med_review_indicator_1", "N")
      .set("hha_recode_digit", "1");
  const char* codes[6] = {"0420", "0430", "0440", "0550", "0560", "0570"};
  for (int i = 0; i < 6; ++i) {
    b.set("hha_revenue_code_" + std::to_string(i + 1), codes[i]);
    b.set("hha_revenue_qty_cov_visits_" + std::to_string(i + 1), visits[i]);
  }
  return b;
}

// Units of fifteen minutes on every line, enough for an outlier payment.
RecordBuilder with_outlier_units(RecordBuilder b) {
  for (int i = 1; i <= 6; ++i) b.set("hha_revenue_qty_outl_units_" + std::to_string(i), "00400");
  return b;
}

TEST(Pricer, EveryClaimStartsFromTheSameWorkAreas) {
  Pricer pricer(default_tables(), nullptr);
  ClaimRecord paid = paid_claim().claim();
  PricingTrace trace;
  const DriverOutcome outcome = pricer.price(paid, &trace);
  EXPECT_EQ(outcome.calculator, "HHCAL170");
  EXPECT_EQ(paid.hha_outputs.hha_total_payment.view(), "000141326");
  EXPECT_EQ(pricer.hold_cbsa().hold_cbsa_wageind.view(), "008100");
  EXPECT_EQ(trace.path, PricingPath::kCaseMix);

  // Stopped by the bill type before its wage index is looked up: nothing of the claim before
  // shows, neither in the wage index row nor in the trace.
  ClaimRecord rejected = paid_claim().set("hha_tob", "999").claim();
  const DriverOutcome stopped = pricer.price(rejected, &trace);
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
  const std::shared_ptr<const PricingTables> tables = default_tables();
  struct Case {
    const char* name;
    ClaimRecord claim;
    bool outlier;
  };
  const Case cases[] = {
      {"case-mix episode", paid_claim().claim(), false},
      {"many visits without outlier units",
       paid_claim({"060", "040", "020", "090", "030", "050"}).claim(), false},
      {"many visits with outlier units",
       with_outlier_units(paid_claim({"060", "040", "020", "090", "030", "050"})).claim(), true},
      {"low-utilisation episode", paid_claim({"001", "000", "000", "001", "000", "000"}).claim(),
       false},
      {"initial claim", paid_claim().set("hha_tob", "322").claim(), false},
      {"rejected bill type", paid_claim().set("hha_tob", "999").claim(), false},
  };
  for (const Case& c : cases) {
    Pricer traced_pricer(tables, nullptr);
    Pricer plain_pricer(tables, nullptr);
    ClaimRecord traced = c.claim;
    ClaimRecord plain = c.claim;
    PricingTrace trace;
    const DriverOutcome with = traced_pricer.price(traced, &trace);
    const DriverOutcome without = plain_pricer.price(plain);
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
    HHDRV170(hold_msa, t.msa, hold_cbsa, t.cbsa, t.hrg, t.rev, scanned, version);
    EXPECT_EQ(std::memcmp(&scanned, &plain, sizeof scanned), 0) << c.name;
    EXPECT_EQ(std::memcmp(&hold_cbsa, &plain_pricer.hold_cbsa(), sizeof hold_cbsa), 0) << c.name;
  }
}

}  // namespace
}  // namespace quorvelin
