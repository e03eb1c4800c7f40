#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

// Fewer visits than this in all and the episode is paid per visit.
constexpr long long kLowUtilisationVisits = 5;
constexpr int kMaxCaseMixDays = 60;

EpisodeVariant choose_variant(const ClaimRecord& claim) {
  const bool several = !claim.hha_hrg_data[1].hha_hrg_input_code.is_blank();
  const bool partial = claim.hha_pep_indicator.equals("Y");
  if (several) return partial ? EpisodeVariant::kPartialSeveral : EpisodeVariant::kSeveralEntries;
  return partial ? EpisodeVariant::kPartialOneEntry : EpisodeVariant::kFullOneEntry;
}

}  // namespace

void price_final_claim(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  // Counts that are not digits are paid as none.
  for (RevenueLine& line : claim.hha_revenue_data)
    if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
  for (RevenueLine& line : claim.hha_revenue_data)
    if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();

  long long therapy = 0;
  long long total = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    const long long visits = claim.hha_revenue_data[n].hha_revenue_qty_cov_visits.whole();
    if (n < 3) therapy += visits;
    total += visits;
  }
  claim.hha_outputs.hha_therapy_visits.store_whole(therapy);
  claim.hha_outputs.hha_total_visits.store_whole(total);
  call.wk.wk_hrg_code = claim.hha_hrg_data[0].hha_hrg_output_code;

  if (claim.hha_outputs.hha_total_visits.whole() < kLowUtilisationVisits) {
    if (call.trace) call.trace->path = PricingPath::kLowUtilisation;
    price_low_utilisation(call);
    return;
  }

  if (call.trace) call.trace->path = PricingPath::kCaseMix;
  if (!claim.hha_pep_indicator.equals("Y") && !claim.hha_pep_indicator.equals("N")) {
    claim.set_rtc("20");
    return;
  }
  call.wk.wk_hrg_days_total = Decimal::of(case_mix_days_total(claim));
  if (call.wk.wk_hrg_days_total.value() > Decimal::of(kMaxCaseMixDays)) {
    claim.set_rtc("16");
    return;
  }
  price_episode_entries(call, choose_variant(claim));
  price_outlier(call);
}

}  // namespace quorvelin
