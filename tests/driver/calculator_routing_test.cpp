/*
 * Checks which calculator module and wage record a claim's through date selects, and what happens
 * when that module is not there to run. The first two tests question CalculatorRoutes directly,
 * for the period boundaries and for the rates handed to the 2017 calculator. The last one sends
 * whole claims through the driver with no module installed, so that only the 2017 period can be
 * priced.
 */
#include "driver/calculator_routing.hpp"

#include <gtest/gtest.h>

#include "calculator/rules_2017.hpp"
#include "driver/calculator_modules.hpp"
#include "driver_fixture.hpp"

namespace quorvelin {
namespace {

// Turns eight characters of date text into the key that route_for compares; blanks are accepted as
// well, for the lookup of a missing date.
DateKey date(std::string_view text) {
  Text<8> d;
  d.assign(text);
  return date_order_key(d);
}

// Each period's last through date and the first day of the next one.
TEST(CalculatorRouting, EveryPeriodFromItsFirstDay) {
  struct Case {
    const char* through;
    const char* module;
    WageRecord wage;
  };
  // Neighbouring rows pin a boundary from both sides, as 20161231 and 20170101 do. Periods need
  // not be calendar years: HHCAL044 runs from 20031001 to 20041231, and 2010 is split after March.
  // The wage record changes from kHoldMsa to kHoldCbsa at 20060101.
  const Case cases[] = {
      {"20170101", "HHCAL170", WageRecord::kHoldCbsa},
      {"20991231", "HHCAL170", WageRecord::kHoldCbsa},
      {"20161231", "HHCAL160", WageRecord::kHoldCbsa},
      {"20160101", "HHCAL160", WageRecord::kHoldCbsa},
      {"20151231", "HHCAL152", WageRecord::kHoldCbsa},
      {"20150101", "HHCAL152", WageRecord::kHoldCbsa},
      {"20141231", "HHCAL145", WageRecord::kHoldCbsa},
      {"20131231", "HHCAL132", WageRecord::kHoldCbsa},
      {"20121231", "HHCAL122", WageRecord::kHoldCbsa},
      {"20111231", "HHCAL113", WageRecord::kHoldCbsa},
      {"20110101", "HHCAL113", WageRecord::kHoldCbsa},
      {"20101231", "HHCAL10A", WageRecord::kHoldCbsa},
      {"20100401", "HHCAL10A", WageRecord::kHoldCbsa},
      {"20100331", "HHCAL10D", WageRecord::kHoldCbsa},
      {"20100101", "HHCAL10D", WageRecord::kHoldCbsa},
      {"20091231", "HHCAL095", WageRecord::kHoldCbsa},
      {"20081231", "HHCAL088", WageRecord::kHoldCbsa},
      {"20071231", "HHCAL074", WageRecord::kHoldCbsa},
      {"20061231", "HHCAL066", WageRecord::kHoldCbsa},
      {"20060101", "HHCAL066", WageRecord::kHoldCbsa},
      {"20051231", "HHCAL053", WageRecord::kHoldMsa},
      {"20041231", "HHCAL044", WageRecord::kHoldMsa},
      {"20031001", "HHCAL044", WageRecord::kHoldMsa},
      {"20030930", "HHCAL033", WageRecord::kHoldMsa},
      {"20020930", "HHCAL023", WageRecord::kHoldMsa},
      {"20010930", "HHCAL016", WageRecord::kHoldMsa},
      {"20001001", "HHCAL016", WageRecord::kHoldMsa},
  };
  const CalculatorRoutes routes(kRates2017);
  for (const Case& c : cases) {
    const CalculatorRoute* route = routes.route_for(date(c.through));
    // Has to stop the test on a null route, since the next lines read through the pointer.
    ASSERT_NE(route, nullptr) << c.through;
    EXPECT_EQ(route->module, c.module) << c.through;
    EXPECT_EQ(route->wage_record, c.wage) << c.through;
    // Only the 2017 period is priced by a calculator of the program.
    EXPECT_EQ(route->calculator != nullptr, std::string_view(c.module) == "HHCAL170") << c.through;
  }
  // The day before the first period, and a blank date: neither has a route, and callers get null.
  EXPECT_EQ(routes.route_for(date("20000930")), nullptr);
  EXPECT_EQ(routes.route_for(date("        ")), nullptr);
  for (const CalculatorRoute& route : routes.routes())
    EXPECT_EQ(route.module.size(), kModuleNameLength) << route.module;
}

// The route table hands the 2017 calculator its rules with the run's rates in place of the
// built-in ones; the rule constants stay.
TEST(CalculatorRouting, CalculatorOfThePeriodPricesWithTheRatesOfTheRun) {
  // Works on a copy with a single rate changed, so the checks can tell the run's rates from the
  // built-in ones.
  PeriodRates raised = kRates2017;
  raised.submitted_urban.episode_rate = EpisodeRate(301'990);
  const CalculatorRoutes routes(raised);
  const PeriodCalculator* calculator = routes.route_for(date("20170101"))->calculator;
  ASSERT_NE(calculator, nullptr);
  EXPECT_EQ(calculator->rules.rates.submitted_urban.episode_rate.units, 301'990);
  // A rate that was not raised must come through unchanged.
  EXPECT_EQ(calculator->rules.rates.other_rural.episode_rate.units,
            kRates2017.other_rural.episode_rate.units);
  EXPECT_EQ(calculator->rules.version.view(), "C2017.0");
  EXPECT_EQ(calculator->rules.episode_days.units, 60);
}

TEST(CalculatorRouting, ThroughDatesAroundTheTurnOf2017And2010) {
  using testing::ClaimBuilder;
  using testing::standard_claim_2017;
  testing::FixtureTables tables = testing::FixtureTables::standard();
  testing::PricingAreas areas;
  const std::pair<const char*, const char*> cases[] = {{"20170101", "HHCAL170"},
                                                       {"20161231", "HHCAL160"},
                                                       {"20100331", "HHCAL10D"},
                                                       {"20100401", "HHCAL10A"}};
  for (const auto& [through, module] : cases) {
    // From and admission dates are set to January 1 of the through date's year, so they never fall
    // after it: 20100331 gets 20100101.
    ClaimRecord claim = standard_claim_2017()
                            .set("hha_serv_from_date", std::string(through, 4) + "0101")
                            .set("hha_admit_date", std::string(through, 4) + "0101")
                            .set("hha_serv_thru_date", through)
                            .claim();
    CalculatorModules none("");  // no module installed: only the 2017 calculator runs
    DriverOptions options;
    DriverOutcome outcome = areas.price(tables, claim, options, &none);
    // A missing calculator does not show in the return code, which stays 00; it has to be read
    // from the outcome.
    EXPECT_EQ(testing::field(claim, "hha_rtc"), "00") << through;
    // The routed module is named even when it could not be run.
    EXPECT_EQ(outcome.calculator, module) << through;
    EXPECT_EQ(outcome.calculator_missing, std::string_view(module) != "HHCAL170") << through;
    EXPECT_EQ(outcome.in_process, std::string_view(module) == "HHCAL170") << through;
  }
}

}  // namespace
}  // namespace quorvelin
