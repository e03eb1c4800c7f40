#include "calculator/hhcal170.hpp"

#include "calculator/claim_edits.hpp"
#include "calculator/episode_rate.hpp"
#include "calculator/pricing_call.hpp"
#include "records/case_mix_entries.hpp"
#include "records/revenue_lines.hpp"

namespace quorvelin {

void HHCAL170(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage_index,
              const RevDollRateUnits& rate_units, const PeriodRules& rules, const ClaimFacts& facts,
              PricingTrace* trace) {
  version.calculator_version = rules.version;

  // The calculator works on the claim in place: no step can stop it midway (the one divisor that
  // comes from the claim, the partial episode's days, is checked first).
  PricingCall call{claim,
                   rules,
                   facts,
                   claim_wage_index(amount_of(wage_index.hold_cbsa_wageind), rules.rates),
                   rate_units,
                   trace,
                   CalculatorWork{},
                   VisitCounts{}};
  if (trace) {
    *trace = PricingTrace{};
    trace->wage_index = call.wage_index.index.decimal();
    trace->rural = facts.rural;
    trace->labor_share = rules.rates.labor_share.decimal();
    trace->nonlabor_share = rules.rates.nonlabor_share.decimal();
  }

  // Results the driver or an earlier claim left here are discarded: the calculator prepares the
  // claim itself, so its visit totals are zero again unless final-claim pricing posts them.
  claim.hha_outputs.reset();
  zero_entry_payments(claim.hha_hrg_data);
  zero_costs_and_add_ons(claim.hha_revenue_data);

  if (passes_claim_edits(claim, facts)) {
    const EpisodeRateRow row =
        select_episode_rate(claim.hha_init_pay_indicator, facts.rural, rules.rates);
    call.wk.wk_episode_rate = row.episode_rate;
    call.wk.wk_outlier_loss_amt = row.outlier_loss_amt;
    if (trace) trace->episode_rate = call.wk.wk_episode_rate.decimal();

    if (facts.kind == BillKind::kInitialPayment) {
      price_initial_percentage(call);
    } else if (facts.kind == BillKind::kFinalClaim) {
      price_final_claim(call);
    } else {
      claim.set_rtc("10");
    }
  }

  claim.hha_add_on_payment.zero();
}

void HHCAL170(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage_index,
              const RevDollRateUnits& rate_units, const PeriodRules& rules, PricingTrace* trace) {
  HHCAL170(claim, version, wage_index, rate_units, rules, claim_facts(claim), trace);
}

}  // namespace quorvelin
