#pragma once
// One call of the 2017 calculator: the claim it works on, the areas it reads, the work
// fields its steps share, and the steps themselves. Nothing here outlives the call.

#include "calculator/fixed_amount.hpp"
#include "calculator/pricing_trace.hpp"
#include "calculator/visit_counts.hpp"
#include "calculator/wage_adjustment.hpp"
#include "calculator/work_number.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Work fields shared between the steps; every one starts at zero on each call. Amounts are
// in cents. Fields that one step sets before it reads them are that step's own: the fewer
// there are here, the less each call clears.
struct CalculatorWork {
  WorkAmount<7> wk_episode_rate;
  WorkAmount<7> wk_outlier_loss_amt;
  Text<5> wk_hrg_code = {{' ', ' ', ' ', ' ', ' '}};
  WorkAmount<9> wk_supply_amt;
  WorkAmount<9> wk_episode_pay_total;
  int wk_episode_type = 0;
  WorkAmount<9> wk_outlier_amt;
};

struct PricingCall {
  ClaimRecord& claim;  // priced in place
  ClaimWageIndex wage_index;
  bool rural;
  const RevDollRateUnits& rate_units;
  PricingTrace* trace;  // filled only when given
  CalculatorWork wk;
  VisitCounts counts;  // filled for final claims
  // A field whose characters already are WK-EPISODE-PAY-TOTAL as a nine-digit amount field
  // holds it, when one is: the payment of an episode's only entry.
  const Unsigned<9, 2>* pay_total_chars = nullptr;
};

// WK-LABOR-AMT and WK-NONLABOR-AMT of an entry's amount.
struct WorkWageAmounts {
  WorkAmount<9> wk_labor_amt;
  WorkAmount<9> wk_nonlabor_amt;
  // Two nine-digit amounts.
  FixedAmount<2> total() const { return {wk_labor_amt.units() + wk_nonlabor_amt.units()}; }
};

inline WorkWageAmounts wage_adjust_work(const PricingCall& call, FixedAmount<2> amount) {
  const WageAdjustedCents adjusted = wage_adjust(amount, call.wage_index);
  return {adjusted.labor, adjusted.nonlabor};
}

void price_initial_percentage(PricingCall& call);
void price_final_claim(PricingCall& call);
void price_low_utilisation(PricingCall& call);
// Returns the sum of the line costs and add-on amounts it stored.
FixedAmount<2> price_lupa_visit_amounts(PricingCall& call);

// Days of all case-mix entries: a count that is not three digits is no days.
int case_mix_days_total(const ClaimRecord& claim);

enum class EpisodeVariant { kFullOneEntry, kPartialOneEntry, kSeveralEntries, kPartialSeveral };
void price_episode_entries(PricingCall& call, EpisodeVariant variant);

// The outlier from the costs of the lines' outlier units.
void price_outlier_of_lines(PricingCall& call);

}  // namespace quorvelin
