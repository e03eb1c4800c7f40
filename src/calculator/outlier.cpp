#include <cstring>

#include "calculator/pricing_call.hpp"
#include "calculator/totals.hpp"

namespace quorvelin {
namespace {

// One revenue line's outlier units at its per-unit rate and the wage-adjusted cost of them,
// each kept to its nine-digit work field.
struct LineCost {
  Unsigned64<9> units_amount;
  Unsigned64<9> cost;
};

LineCost line_cost(FieldAmount<5, 0> units, FieldAmount<9, 2> rate,
                   const ClaimWageIndex& wage_index) {
  const Unsigned64<9> units_amount = keep_digits<9>(units * rate);
  return {units_amount, keep_digits<9>(wage_adjust(units_amount, wage_index).total())};
}

}  // namespace

// Imputed visit costs beyond what the episode pays plus a fixed loss are paid at 80 percent,
// unless the agency's outlier payments would exceed its allowance.
void price_outlier_of_lines(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  CalculatorWork& wk = call.wk;
  OutlierTrace* t = call.trace ? &call.trace->outlier : nullptr;

  const Unsigned64<9> wk_outlier_loss_adj =
      keep_digits<9>(wage_adjust(wk.wk_outlier_loss_amt, call.wage_index).total());
  const Unsigned64<9> wk_outlier_threshold =
      keep_digits<9>(wk_outlier_loss_adj + wk.wk_episode_pay_total.value);

  // Kept to its field after each line as the work field is.
  Unsigned64<9> wk_imputed_cost_total;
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
      if (t) t->units_amount[n] = t->imputed_cost[n] = Unsigned64<9>().decimal();
      continue;
    }
    const LineCost c =
        line_cost(amount_of(line.hha_revenue_qty_outl_units),
                  amount_of(call.rate_units.wk_rev_doll_rate_units[n]), call.wage_index);
    store_amount(line.hha_revenue_cost, c.cost);
    wk_imputed_cost_total = keep_digits<9>(wk_imputed_cost_total + c.cost);
    if (t) {
      t->units_amount[n] = c.units_amount.decimal();
      t->imputed_cost[n] = c.cost.decimal();
    }
  }
  const Signed64<9> wk_outlier_excess =
      keep_digits<9>(wk_imputed_cost_total - wk_outlier_threshold);

  if (t) {
    t->computed = true;
    t->loss_amount = wk.wk_outlier_loss_amt.decimal();
    t->adjusted_loss = wk_outlier_loss_adj.decimal();
    t->episode_pay_total = wk.wk_episode_pay_total.value.decimal();
    t->threshold = wk_outlier_threshold.decimal();
    t->lines_costed = costed;
    t->imputed_cost_total = wk_imputed_cost_total.decimal();
    t->excess = wk_outlier_excess.decimal();
  }

  if (wk_outlier_excess.units <= 0) {
    post_case_mix_totals(call, false);
    return;
  }

  wk.wk_outlier_amt = round_to<2>(known_within<1, Signed64<9>::highest>(wk_outlier_excess) *
                                  call.rules.loss_sharing_pct);
  if (t) t->outlier_before_limit = wk.wk_outlier_amt.decimal();

  const auto agency_payment_total = amount_of(claim.hha_agency_payment_total);
  const auto agency_outlier_paid = amount_of(claim.hha_agency_outlier_paid);
  if (agency_payment_total.units != 0 && agency_outlier_paid.units != 0) {
    const Signed64<11> wk_outlier_cap_amt =
        keep_digits<11>(round_to<2>(agency_payment_total * call.rules.agency_outlier_share));
    const Signed64<11> wk_outlier_cap_room =
        keep_digits<11>(wk_outlier_cap_amt - agency_outlier_paid);
    const Signed64<9> wk_outlier_cap_left = keep_digits<9>(wk_outlier_cap_room - wk.wk_outlier_amt);
    // Over the allowance the whole outlier is withdrawn, never cut to the room that is left.
    const bool withdrawn = wk_outlier_cap_left.units < 0;
    if (withdrawn) {
      wk.wk_outlier_amt = {};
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
