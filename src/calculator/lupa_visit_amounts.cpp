#include "calculator/amount_fields.hpp"
#include "calculator/pricing_call.hpp"

namespace quorvelin {

// Each line's visits are paid at its per-visit rate, wage-adjusted; the add-on amounts of the
// three add-on disciplines are wage-adjusted the same way. Returns the sum of every amount
// stored. A three-digit count times a nine-digit rate is below 10^12; only the wage adjustment
// can need its exact path.
FixedAmount<2> price_lupa_visit_amounts(PricingCall& call) {
  std::int64_t stored_total = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = call.claim.hha_revenue_data[n];
    const long long visits = line.hha_revenue_qty_cov_visits.whole();
    WorkAmount<9> wk_lupa_visit_amt;
    if (visits == 0) {
      // No visits cost nothing at any rate.
      line.hha_revenue_cost.zero();
    } else {
      wk_lupa_visit_amt = FixedAmount<2>{visits * amount_of(line.hha_revenue_doll_rate).units};
      stored_total += store_amount(line.hha_revenue_cost,
                                   wage_adjust(wk_lupa_visit_amt.amount(), call.wage_index).total())
                          .units;
    }
    if (n == 0 || n == 2 || n == 3) {
      const FixedAmount<2> add_on = amount_of(line.hha_revenue_add_on_visit_amt);
      if (add_on.units == 0) {
        line.hha_revenue_add_on_visit_amt.zero();
      } else {
        stored_total += store_amount(line.hha_revenue_add_on_visit_amt,
                                     wage_adjust(add_on, call.wage_index).total())
                            .units;
      }
    }
    if (call.trace) {
      call.trace->lupa.visit_amount[n] = wk_lupa_visit_amt.decimal();
      call.trace->lupa.line_cost[n] = line.hha_revenue_cost.value();
    }
  }
  return {stored_total};
}

}  // namespace quorvelin
