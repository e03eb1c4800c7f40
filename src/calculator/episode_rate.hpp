#pragma once
// The episode rate of the claim and its fixed-loss amount: by whether the agency submitted
// quality data and whether the area is rural.

#include "records/field_types.hpp"
#include "records/period_rates.hpp"

namespace quorvelin {

inline EpisodeRateRow select_episode_rate(const Text<1>& init_pay_indicator, bool rural,
                                          const PeriodRates& rates) {
  const bool submitted = init_pay_indicator.equals("0") || init_pay_indicator.equals("1");
  if (submitted) return rural ? rates.submitted_rural : rates.submitted_urban;
  return rural ? rates.other_rural : rates.other_urban;
}

}  // namespace quorvelin
