// Claims of 2017 priced end to end by `quorvelin price` on the default reference data: driver
// lookups and calculator together, to the cent. Expected figures were worked out by hand from
// the default files (area 10180 has wage index 0.8100 in 2017, group 1AFK weighs 0.5500).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "records/claim_builder.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::ClaimBuilder;
using testing::field;
using testing::ScopedEnv;
using testing::TempFolder;

// The standard full-episode final claim of 2017 in area 10180, 12 visits, 5 of them therapy.
ClaimBuilder final_claim_2017() {
  return testing::standard_claim_2017().set("hha_claim_id", "E2E00000001");
}

// Prices records with the default data (no settings); returns the output.
std::string price_text_with_default_data(const std::string& records, const std::string& options) {
  ScopedEnv cbsa("CBSAXFILE", std::nullopt), hrg("HRGFILE", std::nullopt),
      rev("REVFILE", std::nullopt);
  TempFolder folder;
  const std::string in = folder.write("in", records);
  const std::string out = folder.file("out");
  const std::string command =
      std::string(QUORVELIN_EXECUTABLE) + " price --quiet " + options + " < " + in + " > " + out;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::ifstream file(out, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Prices one record with the default data and returns the priced record.
ClaimRecord price_with_default_data(const ClaimBuilder& claim) {
  const std::string text = price_text_with_default_data(claim.line(), "");
  ClaimRecord priced{};
  EXPECT_EQ(text.size(), sizeof(ClaimRecord) + 1);
  if (text.size() == sizeof(ClaimRecord) + 1) std::memcpy(&priced, text.data(), sizeof(priced));
  return priced;
}

struct Expect {
  const char* field;
  const char* chars;
};

void expect_fields(const ClaimRecord& claim, std::initializer_list<Expect> expected) {
  for (const Expect& e : expected) EXPECT_EQ(field(claim, e.field), e.chars) << e.field;
}

ClaimBuilder outlier_claim() {
  ClaimBuilder claim = final_claim_2017();
  claim.set("hha_revenue_qty_outl_units_1", "00300").set("hha_revenue_qty_outl_units_4", "00200");
  return claim;
}

ClaimBuilder low_utilisation_claim() {
  ClaimBuilder claim = final_claim_2017();
  claim.visits({1, 0, 1, 2, 0, 0})
      .set("hha_revenue_earliest_date_1", "20170310")
      .set("hha_revenue_earliest_date_3", "20170311")
      .set("hha_revenue_earliest_date_4", "20170312");
  return claim;
}

TEST(DefaultDataPricing, FullEpisodeWithOutlier) {
  // Outlier units: 300 physical therapy units at 50.78 and 200 skilled nursing units at 47.49
  // cost 12960.84 and 8080.75 after the wage adjustment; the threshold is 1399.10 + 1413.26.
  const ClaimRecord priced = price_with_default_data(outlier_claim());
  expect_fields(priced, {{"hha_rtc", "01"},
                         {"hha_hrg_output_code_1", "1AFKS"},
                         {"hha_hrg_wgts_1", "005500"},
                         {"hha_hrg_pay_1", "000141326"},
                         {"hha_revenue_doll_rate_1", "000015505"},
                         {"hha_revenue_doll_rate_4", "000014184"},
                         {"hha_revenue_doll_rate_6", "000006423"},
                         {"hha_revenue_cost_1", "001296084"},
                         {"hha_revenue_cost_4", "000808075"},
                         {"hha_therapy_visits", "00005"},
                         {"hha_total_visits", "00012"},
                         {"hha_outlier_payment", "001458338"},
                         {"hha_total_payment", "001599664"}});
}

// The JSON Lines trace of each pricing path carries the amounts worked out by hand below.
TEST(DefaultDataPricing, TheTraceOfEachPathCarriesItsAmounts) {
  ClaimBuilder initial = final_claim_2017();
  initial.set("hha_tob", "322");
  const std::string text = price_text_with_default_data(
      outlier_claim().line() + low_utilisation_claim().line() + initial.line(), "--to jsonl");
  std::istringstream lines(text);
  std::vector<nlohmann::json> json;
  for (std::string line; std::getline(lines, line);) json.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(json.size(), 3u);
  const auto amount = [](const char* text) { return nlohmann::json::parse(text); };
  const nlohmann::json& case_mix = json[0]["trace"];
  EXPECT_EQ(case_mix["path"], "case_mix");
  EXPECT_EQ(case_mix["wage_index"], amount("0.8100"));
  EXPECT_EQ(case_mix["entries"][0]["payment"], amount("1413.26"));
  EXPECT_EQ(case_mix["outlier"]["imputed_cost"][0], amount("12960.84"));
  EXPECT_EQ(case_mix["outlier"]["outlier_amount"], amount("14583.38"));
  EXPECT_EQ(json[0]["hha_total_payment"], amount("15996.64"));
  const nlohmann::json& lupa = json[1]["trace"];
  EXPECT_EQ(lupa["path"], "low_utilisation");
  EXPECT_EQ(lupa["lupa"]["line_cost"][0], amount("131.91"));
  EXPECT_EQ(lupa["lupa"]["add_on_line"], 1);
  EXPECT_EQ(lupa["lupa"]["add_on_adjusted"], amount("88.38"));
  EXPECT_EQ(json[1]["hha_rtc"], "14");
  const nlohmann::json& first = json[2]["trace"];
  EXPECT_EQ(first["path"], "initial_percentage");
  EXPECT_EQ(first["entries"][0]["payment"], amount("847.96"));
  EXPECT_EQ(json[2]["wk_return_message"], "INITIAL PERCENTAGE PAYMENT, 60%.");
}

TEST(DefaultDataPricing, LowUtilisationWithFirstEpisodeAddOn) {
  // Four visits: paid per visit; physical therapy has the earliest visit and gets the add-on
  // 155.05 x 0.6700 = 103.88, wage-adjusted to 88.38.
  const ClaimRecord priced = price_with_default_data(low_utilisation_claim());
  expect_fields(priced, {{"hha_rtc", "14"},
                         {"hha_revenue_cost_1", "000013191"},
                         {"hha_revenue_cost_3", "000014337"},
                         {"hha_revenue_cost_4", "000024135"},
                         {"hha_revenue_add_on_visit_amt_1", "000008838"},
                         {"hha_revenue_add_on_visit_amt_4", "000000000"},
                         {"hha_add_on_payment", "00000"},
                         {"hha_total_payment", "000060501"}});
}

TEST(DefaultDataPricing, InitialPercentagePayment) {
  ClaimBuilder claim = final_claim_2017();
  claim.set("hha_tob", "322");
  const ClaimRecord priced = price_with_default_data(claim);
  expect_fields(priced, {{"hha_rtc", "05"},
                         {"hha_hrg_wgts_1", "005500"},
                         {"hha_hrg_pay_1", "000084796"},
                         {"hha_total_payment", "000084796"}});
}

// A rates file equal to the built-in rates prices every path byte for byte the same, named by
// --rates or by QUORVELIN_RATES, in every format; a file of other rates is the one priced with.
TEST(DefaultDataPricing, TheShippedRatesFilePricesAsTheBuiltInRates) {
  ClaimBuilder initial = final_claim_2017();
  initial.set("hha_tob", "322");
  ClaimBuilder partial_rural = final_claim_2017();
  partial_rural.set("hha_pep_indicator", "Y")
      .set("hha_hrg_no_of_days_1", "031")
      .set("hha_cbsa", "99901")
      .set("hha_init_pay_indicator", "2");
  const std::string records = outlier_claim().line() + low_utilisation_claim().line() +
                              initial.line() + partial_rural.line() + final_claim_2017().line();
  const std::string shipped = std::string(QUORVELIN_SOURCE_DIR) + "/data/rates-2017.txt";
  for (const char* format : {"record", "csv", "jsonl"}) {
    const std::string to = std::string("--to ") + format;
    ScopedEnv unset("QUORVELIN_RATES", std::nullopt);
    const std::string built_in = price_text_with_default_data(records, to);
    EXPECT_EQ(price_text_with_default_data(records, to + " --rates " + shipped), built_in)
        << format;
    ScopedEnv named("QUORVELIN_RATES", shipped);
    EXPECT_EQ(price_text_with_default_data(records, to), built_in) << format;
  }

  // The urban episode rate of agencies with quality data raised by one percent, 2989.97 to
  // 3019.87: the full episode of weight 0.5500 in area 10180 (wage index 0.8100) is paid
  // ROUND(0.5500 x 3019.87) = 1660.93, labor ROUND(0.8100 x 0.78535 x 1660.93) = 1056.57 plus
  // non-labor ROUND(1660.93 x 0.21465) = 356.52, plus the supply amount 14.16: 1427.25.
  TempFolder folder;
  std::ifstream in(shipped);
  std::stringstream text;
  text << in.rdbuf();
  std::string raised = text.str();
  raised.replace(raised.find("2989.97"), 7, "3019.87");
  const std::string file = folder.write("raised.txt", raised);
  const std::string priced =
      price_text_with_default_data(final_claim_2017().line(), "--rates " + file);
  ClaimRecord claim{};
  ASSERT_EQ(priced.size(), sizeof(ClaimRecord) + 1);
  std::memcpy(&claim, priced.data(), sizeof claim);
  expect_fields(claim, {{"hha_rtc", "00"}, {"hha_total_payment", "000142725"}});
}

}  // namespace
}  // namespace quorvelin
