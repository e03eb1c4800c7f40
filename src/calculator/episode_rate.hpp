#pragma once
// The episode rate of the claim and its fixed-loss amount: by whether the agency submitted
// quality data and whether the area is rural.

#include "calculator/rates_2017.hpp"
#include "records/field_types.hpp"

namespace quorvelin {

inline EpisodeRateRow select_episode_rate(const Text<1>& init_pay_indicator, bool rural) {
  const bool submitted = init_pay_indicator.equals("0") || init_pay_indicator.equals("1");
  if (submitted) return rural ? kSubmittedRural : kSubmittedUrban;
  return rural ? kOtherRural : kOtherUrban;
}

}  // namespace quorvelin
