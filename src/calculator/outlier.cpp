#include "calculator/fixed_amount.hpp"
#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

constexpr Decimal kLossSharingPct = Decimal::parse("0.80");
// The agency's outlier allowance is a tenth of its payment total.
constexpr Decimal kAgencyOutlierShare = Decimal::parse("0.10");

// One revenue line's outlier units at its per-unit rate and the wage-adjusted cost of them,
// each kept to its nine-digit work field.
struct LineCost {
  FixedAmount<2> units_amount;
  FixedAmount<2> cost;
};

// The cost in the exact 128-bit arithmetic: the reference the 64-bit path must equal.
LineCost line_cost_exact(long long units, Decimal rate, Decimal wage_index) {
  const WorkNumber<9, 2> units_amount = Decimal::of(units) * rate;
  const WorkNumber<9, 2> cost = wage_adjust(units_amount, wage_index).total();
  // Both fields hold nine digits with two decimals, so their values have 64-bit units.
  return {{static_cast<std::int64_t>(units_amount.value().units())},
          {static_cast<std::int64_t>(cost.value().units())}};
}

// The same in 64 bits while every product fits (a five-digit count times a nine-digit rate
// always does); the exact path otherwise.
LineCost line_cost(long long units, Decimal rate, Decimal wage_index) {
  // Most lines carry no outlier units: nothing times any rate, adjusted, is nothing.
  if (units == 0) return {};
  FixedAmount<2> rate_cents;
  FixedAmount<4> index;
  FixedAmount<2> product;
  FixedAmount<2> labor;
  FixedAmount<2> nonlabor;
  FixedAmount<2> total;
  if (!to_fixed(rate, rate_cents) || !to_fixed(wage_index, index) ||
      !multiply_whole(units, rate_cents, product))
    return line_cost_exact(units, rate, wage_index);
  const FixedAmount<2> units_amount = fit_digits<9>(product);
  if (!wage_adjustment_detail::wage_adjust_cents(units_amount, index, labor, nonlabor) ||
      !add(labor, nonlabor, total))
    return line_cost_exact(units, rate, wage_index);
  return {units_amount, fit_digits<9>(total)};
}

}  // namespace

// Imputed visit costs beyond what the episode pays plus a fixed loss are paid at 80 percent,
// unless the agency's outlier payments would exceed its allowance.
void price_outlier(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  CalculatorWork& wk = call.wk;
  OutlierTrace* t = call.trace ? &call.trace->outlier : nullptr;

  const WorkNumber<9, 2> wk_outlier_loss_adj =
      wage_adjust(wk.wk_outlier_loss_amt, call.wage_index).total();
  const WorkNumber<9, 2> wk_outlier_threshold =
      wk_outlier_loss_adj.value() + wk.wk_episode_pay_total.value();

  // Nine digits with two decimals, kept to its field after each line as the work field is.
  FixedAmount<2> wk_imputed_cost_total;
  int costed = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = claim.hha_revenue_data[n];
    // Lines follow one another; the first blank code ends them.
    if (line.hha_revenue_code.is_blank()) break;
    const LineCost c =
        line_cost(line.hha_revenue_qty_outl_units.whole(),
                  call.rate_units.wk_rev_doll_rate_units[n].value(), call.wage_index);
    line.hha_revenue_cost.store(c.cost.decimal());
    // Two nine-digit amounts: the sum cannot overflow.
    wk_imputed_cost_total =
        fit_digits<9>(FixedAmount<2>{wk_imputed_cost_total.units + c.cost.units});
    ++costed;
    if (t) {
      t->units_amount[n] = c.units_amount.decimal();
      t->imputed_cost[n] = c.cost.decimal();
    }
  }
  const WorkNumber<9, 2> wk_outlier_excess =
      wk_imputed_cost_total.decimal() - wk_outlier_threshold.value();

  if (t) {
    t->computed = true;
    t->loss_amount = wk.wk_outlier_loss_amt;
    t->adjusted_loss = wk_outlier_loss_adj;
    t->episode_pay_total = wk.wk_episode_pay_total;
    t->threshold = wk_outlier_threshold;
    t->lines_costed = costed;
    t->imputed_cost_total = wk_imputed_cost_total.decimal();
    t->excess = wk_outlier_excess;
  }

  if (!wk_outlier_excess.value().is_positive()) {
    post_case_mix_totals(call, false);
    return;
  }

  wk.wk_outlier_amt = (wk_outlier_excess * kLossSharingPct).round(2);
  if (t) t->outlier_before_limit = wk.wk_outlier_amt;

  const Decimal agency_payment_total = claim.hha_agency_payment_total.value();
  const Decimal agency_outlier_paid = claim.hha_agency_outlier_paid.value();
  if (!agency_payment_total.is_zero() && !agency_outlier_paid.is_zero()) {
    const WorkNumber<11, 2> wk_outlier_cap_amt =
        (agency_payment_total * kAgencyOutlierShare).round(2);
    const WorkNumber<11, 2> wk_outlier_cap_room = wk_outlier_cap_amt.value() - agency_outlier_paid;
    const WorkNumber<9, 2> wk_outlier_cap_left =
        wk_outlier_cap_room.value() - wk.wk_outlier_amt.value();
    // Over the allowance the whole outlier is withdrawn, never cut to the room that is left.
    const bool withdrawn = wk_outlier_cap_left.value().is_negative();
    if (withdrawn) {
      wk.wk_outlier_amt = Decimal::of(0);
      wk.wk_episode_type = 4;
    }
    if (t) {
      t->limit_applied = true;
      t->cap_amount = wk_outlier_cap_amt;
      t->cap_room = wk_outlier_cap_room;
      t->cap_left = wk_outlier_cap_left;
      t->withdrawn = withdrawn;
    }
  }
  if (t) t->outlier_amount = wk.wk_outlier_amt;
  post_case_mix_totals(call, true);
}

}  // namespace quorvelin
