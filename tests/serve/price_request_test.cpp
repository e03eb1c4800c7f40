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

}  // namespace
}  // namespace quorvelin
