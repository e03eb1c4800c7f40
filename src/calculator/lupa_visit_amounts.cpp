#include "calculator/pricing_call.hpp"

namespace quorvelin {

// Each line's visits are paid at its per-visit rate, wage-adjusted; the add-on amounts of the
// three add-on disciplines are wage-adjusted the same way.
void price_lupa_visit_amounts(PricingCall& call) {
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = call.claim.hha_revenue_data[n];
    const WorkNumber<9, 2> wk_lupa_visit_amt =
        Decimal::of(line.hha_revenue_qty_cov_visits.whole()) * line.hha_revenue_doll_rate.value();
    line.hha_revenue_cost.store(wage_adjust(wk_lupa_visit_amt, call.wage_index).total());
    if (n == 0 || n == 2 || n == 3)
      line.hha_revenue_add_on_visit_amt.store(
          wage_adjust(line.hha_revenue_add_on_visit_amt.value(), call.wage_index).total());
    if (call.trace) {
      call.trace->lupa.visit_amount[n] = wk_lupa_visit_amt;
      call.trace->lupa.line_cost[n] = line.hha_revenue_cost.value();
    }
  }
}

}  // namespace quorvelin
