// The run's summary: a claim whose return code has no known meaning is neither paid nor
// rejected, so it is counted apart with its payment, never in the total.

#include "batch/run_summary.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "records/claim_builder.hpp"

namespace quorvelin {
namespace {

TEST(RunSummary, AReturnCodeOfUnknownMeaningIsCountedApartWithItsPayment) {
  struct Claim {
    const char* rtc;
    const char* total;
  };
  // Paid (12 is a partial episode of several entries), refused, and an older module's 17 and a
  // code that is not two digits, each with a payment in its record.
  const Claim claims[] = {
      {"00", "100.00"}, {"12", "20.05"}, {"10", "0"}, {"17", "7.00"}, {"A1", "0.50"}};
  RunCounts counts;
  const HoldCbsaRecord row{};
  const FieldProblems problems;
  std::string not_priced;
  for (const Claim& c : claims) {
    ClaimRecord claim = testing::ClaimBuilder().value("hha_total_payment", c.total).claim();
    claim.set_rtc(c.rtc);
    counts.count(pricing_result_of(claim, row, nullptr, DriverOutcome{"HHCAL170", false, {}, true},
                                   not_priced, problems));
  }
  const std::string text = summary_text("quorvelin price", counts, 1.0);
  EXPECT_NE(text.find("5 claims read: 2 priced, 1 rejected, 0 not priced, 2 with a return code "
                      "of unknown meaning\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("return codes 00 x 1, 10 x 1, 12 x 1, 17 x 1, other x 1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("total payment 120.05; "), std::string::npos) << text;
  EXPECT_NE(text.find("of unknown meaning 7.50, not in the total"), std::string::npos) << text;

  const std::string json_text = summary_json(RunFacts{}, counts, {}, 1.0, true);
  const nlohmann::json json = nlohmann::json::parse(json_text);
  EXPECT_EQ(json["priced"], 2);
  EXPECT_EQ(json["unknown"], 2);
  EXPECT_NE(json_text.find("\"total_payment\": 120.05,"), std::string::npos) << json_text;
  EXPECT_NE(json_text.find("\"unknown_payment\": 7.50,"), std::string::npos) << json_text;
}

}  // namespace
}  // namespace quorvelin
