/*
 * Multiplies the first entry's weight by the episode rate, wage-adjusts it, adds supplies and pays
 * a percentage of the sum; HHCAL170 must first set the rate and reset the outputs, as the early
 * returns set only a return code.
 */
#include "calculator/pricing_call.hpp"
#include "calculator/supply_amounts.hpp"

namespace quorvelin {

// The first bill of an episode is paid a share of the episode's expected payment, priced from
// the first case-mix entry; the final claim settles the rest.
void price_initial_percentage(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  CalculatorWork& wk = call.wk;
  if (call.trace) call.trace->path = PricingPath::kInitialPercentage;

  const Text<1>& indicator = claim.hha_init_pay_indicator;
  if (!(indicator.equals("0") || indicator.equals("1") || indicator.equals("2") ||
        indicator.equals("3"))) {
    claim.set_rtc("35");
    return;
  }
  // Agencies that asked for no initial payment.
  if (indicator.equals("1") || indicator.equals("3")) {
    claim.set_rtc("03");
    return;
  }

  // Only indicators 0 and 2 get this far.
  CaseMixEntry& entry = claim.hha_hrg_data[0];
  const auto wk_weighted_episode_amt =
      keep_digits<9>(round_to<2>(amount_of(entry.hha_hrg_wgts) * wk.wk_episode_rate));
  const WorkWageAmounts adjusted = wage_adjust_work(call, wk_weighted_episode_amt);
  // Must come before the sum below, which reads wk_supply_amt; supplies join after the wage
  // adjustment, so the wage index leaves them unchanged.
  look_up_supply_amount(call, entry.hha_hrg_output_code);
  const auto share_base = adjusted.total() + wk.wk_supply_amt;

  const bool first_episode = claim.hha_serv_from_date == claim.hha_admit_date;
  const auto percentage = either(first_episode, call.rules.first_episode_percentage,
                                 call.rules.later_episode_percentage);
  // At a percentage of 0.6, a base of 2500.01 gives 1500.006, stored as 1500.01.
  store_amount(claim.hha_outputs.hha_total_payment, round_to<2>(share_base * percentage));
  claim.set_rtc(first_episode ? "05" : "04");
  // The entry carries the reduced share too, not its full episode amount.
  entry.hha_hrg_pay = claim.hha_outputs.hha_total_payment;

  if (call.trace) {
    EntryTrace& t = call.trace->entries[0];
    t.priced = true;
    t.weighted_amount = wk_weighted_episode_amt.decimal();
    t.labor_amount = adjusted.wk_labor_amt.decimal();
    t.nonlabor_amount = adjusted.wk_nonlabor_amt.decimal();
    t.supply_amount = wk.wk_supply_amt.decimal();
    // Holds the initial percentage here, not a share of days.
    t.proportion = percentage.decimal();
    t.payment = claim.hha_outputs.hha_total_payment.value();
  }
}

}  // namespace quorvelin
