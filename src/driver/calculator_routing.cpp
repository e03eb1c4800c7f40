#include "driver/calculator_routing.hpp"

#include <array>

#include "driver/date_compare.hpp"

namespace quorvelin {
namespace {

constexpr WageRecord kCbsa = WageRecord::kHoldCbsa;
constexpr WageRecord kMsa = WageRecord::kHoldMsa;

// 2010 has two periods: through dates to 31 March go to HHCAL10D, later ones to HHCAL10A.
constexpr std::array<CalculatorRoute, 18> kRoutes = {{
    {"20161231", "HHCAL170", true, kCbsa},
    {"20151231", "HHCAL160", false, kCbsa},
    {"20141231", "HHCAL152", false, kCbsa},
    {"20131231", "HHCAL145", false, kCbsa},
    {"20121231", "HHCAL132", false, kCbsa},
    {"20111231", "HHCAL122", false, kCbsa},
    {"20101231", "HHCAL113", false, kCbsa},
    {"20100331", "HHCAL10A", false, kCbsa},
    {"20091231", "HHCAL10D", false, kCbsa},
    {"20081231", "HHCAL095", false, kCbsa},
    {"20071231", "HHCAL088", false, kCbsa},
    {"20061231", "HHCAL074", false, kCbsa},
    {"20051231", "HHCAL066", false, kCbsa},
    {"20041231", "HHCAL053", false, kMsa},
    {"20030930", "HHCAL044", false, kMsa},
    {"20020930", "HHCAL033", false, kMsa},
    {"20010930", "HHCAL023", false, kMsa},
    {"20000930", "HHCAL016", false, kMsa},
}};

constexpr bool names_of_module_length() {
  for (const CalculatorRoute& route : kRoutes)
    if (route.module.size() != kModuleNameLength) return false;
  return true;
}
static_assert(names_of_module_length());

}  // namespace

const CalculatorRoute* route_for(const Text<8>& through_date) {
  for (const CalculatorRoute& route : kRoutes)
    if (compare_date(through_date, route.through_after) > 0) return &route;
  return nullptr;
}

}  // namespace quorvelin
