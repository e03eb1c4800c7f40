#pragma once
// The case-mix path's totals, with or without an outlier.

#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace totals_detail {

// Return code by episode type: full one entry, several entries, partial one entry, partial
// several entries, outlier withdrawn by the agency limit.
inline constexpr const char* kNoOutlierCodes[] = {"00", "07", "09", "12", "00"};
inline constexpr const char* kOutlierCodes[] = {"01", "08", "11", "13", "02"};

}  // namespace totals_detail

// The episode's return code and payment totals.
inline void post_case_mix_totals(PricingCall& call, bool outlier_branch) {
  using namespace totals_detail;
  ClaimOutputs& out = call.claim.hha_outputs;
  const CalculatorWork& wk = call.wk;
  const int type = wk.wk_episode_type >= 0 && wk.wk_episode_type <= 4 ? wk.wk_episode_type : 0;
  if (outlier_branch) {
    store_amount(out.hha_outlier_payment, wk.wk_outlier_amt);
    store_amount(out.hha_total_payment, wk.wk_outlier_amt + wk.wk_episode_pay_total.value);
    call.claim.set_rtc(kOutlierCodes[type]);
  } else {
    store_amount(out.hha_total_payment, wk.wk_episode_pay_total);
    call.claim.set_rtc(kNoOutlierCodes[type]);
  }
  if (call.trace) call.trace->episode_type = wk.wk_episode_type;
}

inline void price_outlier(PricingCall& call) {
  // With no outlier units the imputed cost is nothing, and it cannot exceed a threshold that
  // sums amounts that are never negative: no line has anything to store, and the episode is
  // paid without an outlier. The trace shows the lines and the threshold all the same.
  if (!call.counts.any_outlier_units && !call.trace) {
    post_case_mix_totals(call, false);
    return;
  }
  price_outlier_of_lines(call);
}

}  // namespace quorvelin
