// The shared pricer: what a claim is priced to does not depend on the claims priced before it
// with the same pricer.

#include "driver/pricer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "batch/claim_builder.hpp"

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

RecordBuilder paid_claim() {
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
  const char* visits[6] = {"003", "001", "001", "005", "001", "001"};
  for (int i = 0; i < 6; ++i) {
    b.set("hha_revenue_code_" + std::to_string(i + 1), codes[i]);
    b.set("hha_revenue_qty_cov_visits_" + std::to_string(i + 1), visits[i]);
  }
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

}  // namespace
}  // namespace quorvelin
