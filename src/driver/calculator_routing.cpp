/*
 * Maps a claim's through date to the calculator of its period by a search from the newest row
 * down. The constructor copies the 2017 rules with the run's rates into the object, and the first
 * row points at that member, so the routes hold only while this object lives. The other rows have
 * just a module name.
 */
#include "driver/calculator_routing.hpp"

#include "calculator/hhcal170.hpp"
#include "calculator/rules_2017.hpp"

namespace quorvelin {
namespace {

constexpr WageRecord kCbsa = WageRecord::kHoldCbsa;
constexpr WageRecord kMsa = WageRecord::kHoldMsa;

// Works on a copy, so the shared 2017 rules keep their built-in rates.
PeriodRules with_rates(PeriodRules rules, const PeriodRates& rates) {
  rules.rates = rates;
  return rules;
}

}  // namespace

// 2010 has two periods: through dates to 31 March go to HHCAL10D, later ones to HHCAL10A.
CalculatorRoutes::CalculatorRoutes(const PeriodRates& rates_2017)
    : hhcal170_{HHCAL170, with_rates(kRules2017, rates_2017)},
      routes_{{
          {"20161231", "HHCAL170", &hhcal170_, kCbsa},
          {"20151231", "HHCAL160", nullptr, kCbsa},
          {"20141231", "HHCAL152", nullptr, kCbsa},
          {"20131231", "HHCAL145", nullptr, kCbsa},
          {"20121231", "HHCAL132", nullptr, kCbsa},
          {"20111231", "HHCAL122", nullptr, kCbsa},
          {"20101231", "HHCAL113", nullptr, kCbsa},
          {"20100331", "HHCAL10A", nullptr, kCbsa},
          {"20091231", "HHCAL10D", nullptr, kCbsa},
          {"20081231", "HHCAL095", nullptr, kCbsa},
          {"20071231", "HHCAL088", nullptr, kCbsa},
          {"20061231", "HHCAL074", nullptr, kCbsa},
          {"20051231", "HHCAL066", nullptr, kCbsa},
          {"20041231", "HHCAL053", nullptr, kMsa},
          {"20030930", "HHCAL044", nullptr, kMsa},
          {"20020930", "HHCAL033", nullptr, kMsa},
          {"20010930", "HHCAL023", nullptr, kMsa},
          {"20000930", "HHCAL016", nullptr, kMsa},
      }} {}

const CalculatorRoute* CalculatorRoutes::route_for(DateKey through_date) const {
  // The rows must stay in descending order, since the first match wins. The comparison is strict:
  // 20041231 is not later than its own row's date and falls to the 20030930 row, HHCAL044.
  for (const CalculatorRoute& route : routes_)
    if (through_date > date_order_key(route.through_after.data())) return &route;
  return nullptr;
}

}  // namespace quorvelin
