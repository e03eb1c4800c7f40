#include <cstring>

#include "calculator/amount_fields.hpp"
#include "calculator/pricing_call.hpp"
#include "calculator/totals.hpp"

namespace quorvelin {
namespace {

// Shares held in hundredths, as their figures of two decimals are.
constexpr std::int64_t kLossSharingPct = as_fixed<2>(Decimal::parse("0.80")).units;
// The agency's outlier allowance is a tenth of its payment total.
constexpr std::int64_t kAgencyOutlierShare = as_fixed<2>(Decimal::parse("0.10")).units;

// One revenue line's outlier units at its per-unit rate and the wage-adjusted cost of them,
// each kept to its nine-digit work field. A five-digit count times a nine-digit rate is below
// 10^14, so only the wage adjustment can need its exact path.
struct LineCost {
  WorkAmount<9> units_amount;
  WorkAmount<9> cost;
};

LineCost line_cost(long long units, FixedAmount<2> rate, const ClaimWageIndex& wage_index) {
  const WorkAmount<9> units_amount = FixedAmount<2>{units * rate.units};
  return {units_amount, wage_adjust(units_amount.amount(), wage_index).total()};
}

}  // namespace

// Imputed visit costs beyond what the episode pays plus a fixed loss are paid at 80 percent,
// unless the agency's outlier payments would exceed its allowance. Every amount is a work
// field of at most eleven digits, worked in 64 bits.
void price_outlier_of_lines(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  CalculatorWork& wk = call.wk;
  OutlierTrace* t = call.trace ? &call.trace->outlier : nullptr;

  const WorkAmount<9> wk_outlier_loss_adj =
      wage_adjust(wk.wk_outlier_loss_amt.amount(), call.wage_index).total();
  const WorkAmount<9> wk_outlier_threshold =
      FixedAmount<2>{wk_outlier_loss_adj.units() + wk.wk_episode_pay_total.units()};

  // Nine digits with two decimals, kept to its field after each line as the work field is.
  WorkAmount<9> wk_imputed_cost_total;
  int costed = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = claim.hha_revenue_data[n];
    // Lines follow one another; the first blank code ends them.
    if (line.hha_revenue_code.is_blank()) break;
    ++costed;
    // Most lines carry no outlier units: nothing times any rate, adjusted, is nothing, and
    // entry has already zeroed the line's cost. The cleaning left the count digits, so no units
    // is all zeros.
    if (std::memcmp(line.hha_revenue_qty_outl_units.digits, "00000", 5) == 0) {
      if (t) t->units_amount[n] = t->imputed_cost[n] = FixedAmount<2>{}.decimal();
      continue;
    }
    const LineCost c =
        line_cost(line.hha_revenue_qty_outl_units.whole(),
                  amount_of(call.rate_units.wk_rev_doll_rate_units[n]), call.wage_index);
    store_amount(line.hha_revenue_cost, c.cost.amount());
    // Two nine-digit amounts.
    wk_imputed_cost_total = FixedAmount<2>{wk_imputed_cost_total.units() + c.cost.units()};
    if (t) {
      t->units_amount[n] = c.units_amount.decimal();
      t->imputed_cost[n] = c.cost.decimal();
    }
  }
  const WorkAmount<9> wk_outlier_excess =
      FixedAmount<2>{wk_imputed_cost_total.units() - wk_outlier_threshold.units()};

  if (t) {
    t->computed = true;
    t->loss_amount = wk.wk_outlier_loss_amt.decimal();
    t->adjusted_loss = wk_outlier_loss_adj.decimal();
    t->episode_pay_total = wk.wk_episode_pay_total.decimal();
    t->threshold = wk_outlier_threshold.decimal();
    t->lines_costed = costed;
    t->imputed_cost_total = wk_imputed_cost_total.decimal();
    t->excess = wk_outlier_excess.decimal();
  }

  if (wk_outlier_excess.units() <= 0) {
    post_case_mix_totals(call, false);
    return;
  }

  wk.wk_outlier_amt = round_to<2>(FixedAmount<4>{wk_outlier_excess.units() * kLossSharingPct});
  if (t) t->outlier_before_limit = wk.wk_outlier_amt.decimal();

  const FixedAmount<2> agency_payment_total = amount_of(claim.hha_agency_payment_total);
  const FixedAmount<2> agency_outlier_paid = amount_of(claim.hha_agency_outlier_paid);
  if (agency_payment_total.units != 0 && agency_outlier_paid.units != 0) {
    const WorkAmount<11> wk_outlier_cap_amt =
        round_to<2>(FixedAmount<4>{agency_payment_total.units * kAgencyOutlierShare});
    const WorkAmount<11> wk_outlier_cap_room =
        FixedAmount<2>{wk_outlier_cap_amt.units() - agency_outlier_paid.units};
    const WorkAmount<9> wk_outlier_cap_left =
        FixedAmount<2>{wk_outlier_cap_room.units() - wk.wk_outlier_amt.units()};
    // Over the allowance the whole outlier is withdrawn, never cut to the room that is left.
    const bool withdrawn = wk_outlier_cap_left.units() < 0;
    if (withdrawn) {
      wk.wk_outlier_amt = FixedAmount<2>{0};
      wk.wk_episode_type = 4;
    }
    if (t) {
      t->limit_applied = true;
      t->cap_amount = wk_outlier_cap_amt.decimal();
      t->cap_room = wk_outlier_cap_room.decimal();
      t->cap_left = wk_outlier_cap_left.decimal();
      t->withdrawn = withdrawn;
    }
  }
  if (t) t->outlier_amount = wk.wk_outlier_amt.decimal();
  post_case_mix_totals(call, true);
}

}  // namespace quorvelin
