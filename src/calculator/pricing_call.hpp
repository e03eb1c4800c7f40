#pragma once
// One call of the 2017 calculator: the claim it works on, the areas it reads, the work
// fields its steps share, and the steps themselves. Nothing here outlives the call.

#include "calculator/pricing_trace.hpp"
#include "calculator/wage_adjustment.hpp"
#include "calculator/work_number.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Work fields shared between the steps; every one starts at zero on each call.
struct CalculatorWork {
  WorkNumber<7, 2> wk_episode_rate;
  WorkNumber<7, 2> wk_outlier_loss_amt;
  WorkNumber<9, 2> wk_weighted_episode_amt;
  WorkNumber<9, 2> wk_labor_amt;
  WorkNumber<9, 2> wk_nonlabor_amt;
  Text<5> wk_hrg_code = {{' ', ' ', ' ', ' ', ' '}};
  WorkNumber<4> wk_hrg_days_total;
  WorkNumber<9, 2> wk_supply_amt;
  WorkNumber<9, 2> wk_episode_pay_total;
  int wk_episode_type = 0;
  WorkNumber<9, 2> wk_outlier_amt;
};

struct PricingCall {
  ClaimRecord& claim;  // priced in place
  Decimal wage_index;
  bool rural;
  const RevDollRateUnits& rate_units;
  PricingTrace* trace;  // filled only when given
  CalculatorWork wk;
};

// Wage-adjusts `amount` into WK-LABOR-AMT and WK-NONLABOR-AMT and returns their sum.
Decimal wage_adjust_into_work(PricingCall& call, Decimal amount);

// Edits of the claim; false when one failed and set the return code.
bool passes_claim_edits(ClaimRecord& claim);

struct EpisodeRateRow {
  Decimal episode_rate;
  Decimal outlier_loss_amt;
};
EpisodeRateRow select_episode_rate(const Text<1>& init_pay_indicator, bool rural);

void price_initial_percentage(PricingCall& call);
void price_final_claim(PricingCall& call);
void price_low_utilisation(PricingCall& call);
void price_lupa_visit_amounts(PricingCall& call);

enum class EpisodeVariant { kFullOneEntry, kPartialOneEntry, kSeveralEntries, kPartialSeveral };
int case_mix_days_total(const ClaimRecord& claim);
void price_episode_entries(PricingCall& call, EpisodeVariant variant);

void look_up_supply_amount(PricingCall& call);

void price_outlier(PricingCall& call);
void post_case_mix_totals(PricingCall& call, bool outlier_branch);

}  // namespace quorvelin
