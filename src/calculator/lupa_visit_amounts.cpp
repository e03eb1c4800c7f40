#include "calculator/pricing_call.hpp"

namespace quorvelin {

// Each line's visits are paid at its per-visit rate, wage-adjusted; the add-on amounts of the
// three add-on disciplines are wage-adjusted the same way. Returns the sum of every amount
// stored: nine of them, each below 10^9, so their total is within eleven digits.
Unsigned64<11> price_lupa_visit_amounts(PricingCall& call) {
  Unsigned64<11> stored_total;
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = call.claim.hha_revenue_data[n];
    const auto visits = amount_of(line.hha_revenue_qty_cov_visits);
    Unsigned64<9> wk_lupa_visit_amt;
    if (visits.units == 0) {
      // No visits cost nothing at any rate.
      line.hha_revenue_cost.zero();
    } else {
      wk_lupa_visit_amt = keep_digits<9>(visits * amount_of(line.hha_revenue_doll_rate));
      stored_total = keep_digits<11>(
          stored_total + store_amount(line.hha_revenue_cost,
                                      wage_adjust(wk_lupa_visit_amt, call.wage_index).total()));
    }
    if (n == 0 || n == 2 || n == 3) {
      const auto add_on = amount_of(line.hha_revenue_add_on_visit_amt);
      if (add_on.units == 0) {
        line.hha_revenue_add_on_visit_amt.zero();
      } else {
        stored_total = keep_digits<11>(stored_total +
                                       store_amount(line.hha_revenue_add_on_visit_amt,
                                                    wage_adjust(add_on, call.wage_index).total()));
      }
    }
    if (call.trace) {
      call.trace->lupa.visit_amount[n] = wk_lupa_visit_amt.decimal();
      call.trace->lupa.line_cost[n] = line.hha_revenue_cost.value();
    }
  }
  return stored_total;
}

}  // namespace quorvelin
