#include "calculator/pricing_call.hpp"
#include "calculator/totals.hpp"

namespace quorvelin {
namespace {

EpisodeVariant choose_variant(const ClaimRecord& claim) {
  const bool several = !claim.hha_hrg_data[1].hha_hrg_input_code.is_blank();
  const bool partial = claim.hha_pep_indicator.equals("Y");
  if (several) return partial ? EpisodeVariant::kPartialSeveral : EpisodeVariant::kSeveralEntries;
  return partial ? EpisodeVariant::kPartialOneEntry : EpisodeVariant::kFullOneEntry;
}

}  // namespace

void price_final_claim(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  // Through the driver the counts are clean already and their totals known; they go to the
  // output fields again, which the calculator's entry zeroed.
  if (call.facts.visits) {
    call.counts = *call.facts.visits;
    post_visit_totals(claim, call.counts);
  } else {
    call.counts = clean_and_total_visits(claim);
  }

  // The total of six three-digit counts fits the five-digit output field it was posted to.
  if (call.counts.total_visits < call.rules.low_utilisation_visits) {
    // The episode group of the first entry decides the add-on; only this path reads the field.
    call.wk.wk_hrg_code = claim.hha_hrg_data[0].hha_hrg_output_code;
    if (call.trace) call.trace->path = PricingPath::kLowUtilisation;
    price_low_utilisation(call);
    return;
  }

  if (call.trace) call.trace->path = PricingPath::kCaseMix;
  if (!claim.hha_pep_indicator.equals("Y") && !claim.hha_pep_indicator.equals("N")) {
    claim.set_rtc("20");
    return;
  }
  // At most six entries of three digits: within its four digits.
  const int wk_hrg_days_total = case_mix_days_total(claim);
  if (wk_hrg_days_total > call.rules.episode_days.units) {
    claim.set_rtc("16");
    return;
  }
  price_episode_entries(call, choose_variant(claim));
  price_outlier(call);
}

}  // namespace quorvelin
