#pragma once
// Which calculator prices a claim, by the period its through date falls in: one of the program,
// called with its period's rules, or an older-period module called by name.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "calculator/period_rules.hpp"
#include "calculator/pricing_trace.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"
#include "records/dates.hpp"
#include "records/field_types.hpp"
#include "records/period_rates.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// The wage-index result the calculator of a period takes as its third area.
enum class WageRecord { kHoldCbsa, kHoldMsa };

inline constexpr std::size_t kModuleNameLength = 8;

// A calculator of the program and the rules it prices by.
struct PeriodCalculator {
  void (*price)(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage_index,
                const RevDollRateUnits& rate_units, const PeriodRules& rules,
                const ClaimFacts& facts, PricingTrace* trace);
  PeriodRules rules;
};

struct CalculatorRoute {
  std::string_view through_after;  // the row serves through dates later than this
  std::string_view module;         // eight-character module name
  // The program's calculator of the period; null: an older-period module, called by name.
  const PeriodCalculator* calculator;
  WageRecord wage_record;
};

inline constexpr std::size_t kRouteCount = 18;

// The route table of a run: its rows, and the program's calculators priced by the run's rates.
class CalculatorRoutes {
 public:
  // `rates_2017` replaces the built-in rates of the 2017 period.
  explicit CalculatorRoutes(const PeriodRates& rates_2017);
  CalculatorRoutes(const CalculatorRoutes&) = delete;
  CalculatorRoutes& operator=(const CalculatorRoutes&) = delete;

  // The first route whose date the through date is later than, or nullptr (return code "40").
  const CalculatorRoute* route_for(DateKey through_date) const;
  std::span<const CalculatorRoute> routes() const { return routes_; }

 private:
  PeriodCalculator hhcal170_;
  std::array<CalculatorRoute, kRouteCount> routes_;
};

}  // namespace quorvelin
