#include "calculator/hhcal170.hpp"

#include <cstddef>
#include <cstring>

#include "calculator/claim_edits.hpp"
#include "calculator/episode_rate.hpp"
#include "calculator/pricing_call.hpp"
#include "records/bill_types.hpp"
#include "records/rural_areas.hpp"

namespace quorvelin {
namespace {

// A line's cost and add-on amount lie side by side and start at zero together.
static_assert(offsetof(RevenueLine, hha_revenue_add_on_visit_amt) ==
              offsetof(RevenueLine, hha_revenue_cost) + sizeof(RevenueLine::hha_revenue_cost));
void zero_cost_and_add_on(RevenueLine& line) {
  std::memset(reinterpret_cast<char*>(&line) + offsetof(RevenueLine, hha_revenue_cost), '0',
              sizeof(line.hha_revenue_cost) + sizeof(line.hha_revenue_add_on_visit_amt));
}

}  // namespace

void HHCAL170(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage_index,
              const RevDollRateUnits& rate_units, const PeriodRules& rules, PricingTrace* trace) {
  version.calculator_version = rules.version;

  // The calculator works on the claim in place: no step can stop it midway (the one divisor that
  // comes from the claim, the partial episode's days, is checked first).
  PricingCall call{claim,
                   rules,
                   claim_wage_index(amount_of(wage_index.hold_cbsa_wageind), rules.rates),
                   is_rural_area(claim.hha_cbsa),
                   rate_units,
                   trace,
                   CalculatorWork{},
                   VisitCounts{}};
  if (trace) {
    *trace = PricingTrace{};
    trace->wage_index = call.wage_index.index.decimal();
    trace->rural = call.rural;
    trace->labor_share = rules.rates.labor_share.decimal();
    trace->nonlabor_share = rules.rates.nonlabor_share.decimal();
  }

  // Results the driver or an earlier claim left here are discarded.
  claim.hha_outputs.reset();
#pragma GCC unroll 6
  for (CaseMixEntry& entry : claim.hha_hrg_data) entry.hha_hrg_pay.zero();
#pragma GCC unroll 6
  for (RevenueLine& line : claim.hha_revenue_data) zero_cost_and_add_on(line);

  const bool initial_payment = is_initial_payment_bill(claim.hha_tob);
  const bool final_claim = is_final_claim_bill(claim.hha_tob);
  if (passes_claim_edits(claim, initial_payment, final_claim)) {
    const EpisodeRateRow row =
        select_episode_rate(claim.hha_init_pay_indicator, call.rural, rules.rates);
    call.wk.wk_episode_rate = row.episode_rate;
    call.wk.wk_outlier_loss_amt = row.outlier_loss_amt;
    if (trace) trace->episode_rate = call.wk.wk_episode_rate.decimal();

    if (initial_payment) {
      price_initial_percentage(call);
    } else if (final_claim) {
      price_final_claim(call);
    } else {
      claim.set_rtc("10");
    }
  }

  claim.hha_add_on_payment.zero();
}

}  // namespace quorvelin
