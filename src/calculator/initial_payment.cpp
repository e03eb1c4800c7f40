#include "calculator/amount_fields.hpp"
#include "calculator/pricing_call.hpp"
#include "calculator/supply_amounts.hpp"

namespace quorvelin {
namespace {

// Shares of one decimal; the trace shows them as such.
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
  // A six-digit weight of four decimals times a seven-digit rate: below 10^13.
  const WorkAmount<9> wk_weighted_episode_amt =
      round_to<2>(FixedAmount<6>{amount_of(entry.hha_hrg_wgts).units * wk.wk_episode_rate.units()});
  const WorkWageAmounts adjusted = wage_adjust_work(call, wk_weighted_episode_amt.amount());
  look_up_supply_amount(call, entry.hha_hrg_output_code);
  // Three nine-digit amounts.
  const std::int64_t share_base = adjusted.total().units + wk.wk_supply_amt.units();

  const bool first_episode = claim.hha_serv_from_date == claim.hha_admit_date;
  const Decimal percentage = first_episode ? kFirstEpisodePercentage : kLaterEpisodePercentage;
  static_assert(kFirstEpisodePercentage.scale() == 1 && kLaterEpisodePercentage.scale() == 1);
  store_amount(
      claim.hha_outputs.hha_total_payment,
      round_to<2>(FixedAmount<3>{share_base * static_cast<std::int64_t>(percentage.units())}));
  claim.set_rtc(first_episode ? "05" : "04");
  entry.hha_hrg_pay = claim.hha_outputs.hha_total_payment;

  if (call.trace) {
    EntryTrace& t = call.trace->entries[0];
    t.priced = true;
    t.weighted_amount = wk_weighted_episode_amt.decimal();
    t.labor_amount = adjusted.wk_labor_amt.decimal();
    t.nonlabor_amount = adjusted.wk_nonlabor_amt.decimal();
    t.supply_amount = wk.wk_supply_amt.decimal();
    t.proportion = percentage;
    t.payment = claim.hha_outputs.hha_total_payment.value();
  }
}

}  // namespace quorvelin
