#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

constexpr Decimal kFirstEpisodePercentage = Decimal::parse("0.6");
constexpr Decimal kLaterEpisodePercentage = Decimal::parse("0.5");

}  // namespace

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

  CaseMixEntry& entry = claim.hha_hrg_data[0];
  wk.wk_weighted_episode_amt = (entry.hha_hrg_wgts.value() * wk.wk_episode_rate).round(2);
  const Decimal adjusted = wage_adjust_into_work(call, wk.wk_weighted_episode_amt);
  wk.wk_hrg_code = entry.hha_hrg_output_code;
  look_up_supply_amount(call);
  const Decimal share_base = adjusted + wk.wk_supply_amt;

  const bool first_episode = claim.hha_serv_from_date == claim.hha_admit_date;
  const Decimal percentage = first_episode ? kFirstEpisodePercentage : kLaterEpisodePercentage;
  claim.hha_outputs.hha_total_payment.store((share_base * percentage).round(2));
  claim.set_rtc(first_episode ? "05" : "04");
  entry.hha_hrg_pay = claim.hha_outputs.hha_total_payment;

  if (call.trace) {
    EntryTrace& t = call.trace->entries[0];
    t.priced = true;
    t.weighted_amount = wk.wk_weighted_episode_amt;
    t.labor_amount = wk.wk_labor_amt;
    t.nonlabor_amount = wk.wk_nonlabor_amt;
    t.supply_amount = wk.wk_supply_amt;
    t.proportion = percentage;
    t.payment = claim.hha_outputs.hha_total_payment.value();
  }
}

}  // namespace quorvelin
