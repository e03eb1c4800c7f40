// Pricing a request's body with the service's shared helper threads.

#include "serve/price_request.hpp"

#include <gtest/gtest.h>

#include "formats/claim_csv.hpp"

namespace quorvelin {
namespace {

// Bodies large enough that the request takes helpers, each refused or answered on a path of
// its own. A helper that a request keeps is lost to every later request: once they were all
// gone, large bodies were priced on one thread.
TEST(PriceBody, LargeBodyGivesItsHelpersBackHoweverItEnds) {
  constexpr std::size_t kHelpers = 3;
  HelperThreads helpers(kHelpers);
  const PricingLimits limits{10, &helpers, kHelpers};
  CalculatorModules no_modules("");
  const auto pool =
      std::make_shared<PricerPool>(make_pricing_tables(make_reference_tables()), no_modules);
  const std::string spaces(std::size_t{1} << 20, ' ');
  std::string many_rows = "hha_tob\n";
  while (many_rows.size() < (std::size_t{1} << 20)) many_rows += "329\n";

  struct Case {
    const char* what;
    BodyFormat format;
    std::string body;
    bool priced;
  };
  const std::vector<Case> cases = {
      {"malformed JSON", BodyFormat::kJson, "[" + spaces, false},
      {"a CSV header that names no field", BodyFormat::kCsv, "hha_nothing\n" + spaces, false},
      {"more CSV rows than a request may hold", BodyFormat::kCsv, many_rows, false},
      // Once read as a body cut into no parts at all, which crashed the service.
      {"blank lines, then a CSV header and no rows", BodyFormat::kCsv,
       std::string(std::size_t{1} << 20, '\n') + "hha_tob\n", true},
  };
  for (const Case& test : cases) {
    std::vector<std::string> answer;
    RequestError error;
    EXPECT_EQ(price_body(test.format, test.body, limits, pool, answer, error), test.priced)
        << test.what << ": " << error.error;
    if (test.priced) {
      EXPECT_EQ(answer, std::vector<std::string>{csv_output_header()}) << test.what;
    }
    const std::size_t free = helpers.reserve(kHelpers);
    EXPECT_EQ(free, kHelpers) << test.what;
    helpers.release(free);
  }
}

// Before the mend the claims were counted as they were priced: a body one claim above the
// limit was refused after every claim before it had been priced. Here the first claim is
// malformed, so a body read before it is counted would be refused for that claim instead.
TEST(PriceBody, ClaimsAreCountedBeforeAnyIsReadOrPriced) {
  CalculatorModules no_modules("");
  const auto pool =
      std::make_shared<PricerPool>(make_pricing_tables(make_reference_tables()), no_modules);
  ClaimsInFlight in_flight(5);
  PricingLimits limits;
  limits.most_claims = 3;
  limits.in_flight = &in_flight;
  struct Case {
    const char* what;
    BodyFormat format;
    std::string three;  // three claims, the first malformed
    std::string four;
  };
  const Case cases[] = {
      {"JSON array", BodyFormat::kJson, R"([{"hha_nothing":"],["},{},{}])",
       R"( [ {"hha_nothing":"\",{"}, {"a":[{},{}]},{} ,{}])"},
      {"JSON lines", BodyFormat::kJsonl, "{\"hha_nothing\":1}\n\n{}\n{}",
       "{\"hha_nothing\":1}\n{}\n \n{}\r\n{}\n"},
      {"CSV", BodyFormat::kCsv, "hha_hrg_no_of_days_1\n6x\n\n1\n\"2\"\n",
       "hha_hrg_no_of_days_1\n6x\n1\n\"2\n\"\n3\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answer;
    RequestError error;
    EXPECT_FALSE(price_body(c.format, c.four, limits, pool, answer, error)) << c.what;
    EXPECT_EQ(error.status, 413) << c.what << ": " << error.error;
    EXPECT_NE(error.error.find("more than 3 claims"), std::string::npos) << error.error;

    error = {};
    EXPECT_FALSE(price_body(c.format, c.three, limits, pool, answer, error)) << c.what;
    EXPECT_EQ(error.status, 400) << c.what << ": the malformed claim, once counted";
  }
}

TEST(PriceBody, ClaimsInFlightAcrossRequestsAreBounded) {
  CalculatorModules no_modules("");
  const auto pool =
      std::make_shared<PricerPool>(make_pricing_tables(make_reference_tables()), no_modules);
  ClaimsInFlight in_flight(5);
  PricingLimits limits;
  limits.in_flight = &in_flight;
  const std::string three = "[{},{},{}]";
  std::vector<std::string> answer;
  RequestError error;
  {
    ClaimsInFlight::Held first;
    ASSERT_TRUE(price_body(BodyFormat::kJson, three, limits, pool, answer, error, &first));
    // While the first answer is being sent, its three claims are in flight.
    EXPECT_FALSE(price_body(BodyFormat::kJson, three, limits, pool, answer, error));
    EXPECT_EQ(error.status, 503);
    EXPECT_GT(error.retry_after, 0);
    EXPECT_NE(error.error.find("QUORVELIN_MAX_INFLIGHT_CLAIMS"), std::string::npos);
    EXPECT_TRUE(price_body(BodyFormat::kJson, "[{},{}]", limits, pool, answer, error));
  }
  // Given back once sent, or when refused; a request that holds none gives none back.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(price_body(BodyFormat::kJson, "[{},{},{},{},{}]", limits, pool, answer, error))
        << error.error;
}

}  // namespace
}  // namespace quorvelin
