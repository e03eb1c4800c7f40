#pragma once
// One call of the calculator: the claim it works on, the areas and the period's rules it reads,
// the work fields its steps share, and the steps themselves. Nothing here outlives the call.

#include "calculator/period_rules.hpp"
#include "calculator/pricing_trace.hpp"
#include "calculator/wage_adjustment.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"
#include "records/visit_counts.hpp"

namespace quorvelin {

// The payment total of the episode's entries: never negative, within its nine digits.
using EpisodePayTotal = SpelledAmount<9, 2, Unsigned64<9>>;

// Work fields shared between the steps; every one starts at zero on each call. Amounts are
// in cents. Fields that one step sets before it reads them are that step's own: the fewer
// there are here, the less each call clears.
struct CalculatorWork {
  EpisodeRate wk_episode_rate;
  OutlierLossAmount wk_outlier_loss_amt;
  Text<5> wk_hrg_code = {{' ', ' ', ' ', ' ', ' '}};
  SupplyAmount wk_supply_amt;
  EpisodePayTotal wk_episode_pay_total;
  int wk_episode_type = 0;
  Unsigned64<9> wk_outlier_amt;
};

struct PricingCall {
  ClaimRecord& claim;  // priced in place
  const PeriodRules& rules;
  const ClaimFacts& facts;  // as the driver worked them out, or of the claim's fields
  ClaimWageIndex wage_index;
  const RevDollRateUnits& rate_units;
  PricingTrace* trace;  // filled only when given
  CalculatorWork wk;
  VisitCounts counts;  // filled for final claims
};

// WK-LABOR-AMT and WK-NONLABOR-AMT of an entry's amount, each kept to its nine digits.
struct WorkWageAmounts {
  Unsigned64<9> wk_labor_amt;
  Unsigned64<9> wk_nonlabor_amt;
  auto total() const { return wk_labor_amt + wk_nonlabor_amt; }
};

template <typename Amount>
inline WorkWageAmounts wage_adjust_work(const PricingCall& call, Amount amount) {
  const auto adjusted = wage_adjust(amount, call.wage_index);
  return {keep_digits<9>(adjusted.labor), keep_digits<9>(adjusted.nonlabor)};
}

void price_initial_percentage(PricingCall& call);
void price_final_claim(PricingCall& call);
void price_low_utilisation(PricingCall& call);
// Returns the sum of the line costs and add-on amounts it stored.
Unsigned64<11> price_lupa_visit_amounts(PricingCall& call);

// Days of all case-mix entries: a count that is not three digits is no days.
int case_mix_days_total(const ClaimRecord& claim);

enum class EpisodeVariant { kFullOneEntry, kPartialOneEntry, kSeveralEntries, kPartialSeveral };
void price_episode_entries(PricingCall& call, EpisodeVariant variant);

// The outlier from the costs of the lines' outlier units.
void price_outlier_of_lines(PricingCall& call);

}  // namespace quorvelin
