#pragma once
// The episode rate of the claim and its fixed-loss amount, known at compile time so that the
// work fields take them without a test of their digits.

#include "calculator/fixed_amount.hpp"
#include "records/field_types.hpp"

namespace quorvelin {

struct EpisodeRateRow {
  FixedAmount<2> episode_rate;
  FixedAmount<2> outlier_loss_amt;
};

namespace episode_rate_detail {

consteval EpisodeRateRow row(const char* episode_rate, const char* outlier_loss_amt) {
  return {as_fixed<2>(Decimal::parse(episode_rate)), as_fixed<2>(Decimal::parse(outlier_loss_amt))};
}

// The standardized episode rates of the period and their fixed-loss amounts (55% of the rate,
// held as published rather than computed). Agencies that submitted quality data ("0", "1") get
// the higher rates; rural areas get the rural add-on.
inline constexpr EpisodeRateRow kSubmittedUrban = row("2989.97", "1644.48");
inline constexpr EpisodeRateRow kSubmittedRural = row("3079.67", "1693.82");
inline constexpr EpisodeRateRow kOtherUrban = row("2931.63", "1612.40");
inline constexpr EpisodeRateRow kOtherRural = row("3019.58", "1660.77");

// Every rate is below this, in cents.
inline constexpr std::int64_t kEpisodeRateBound = 310'000;
static_assert(kSubmittedUrban.episode_rate.units < kEpisodeRateBound &&
              kSubmittedRural.episode_rate.units < kEpisodeRateBound &&
              kOtherUrban.episode_rate.units < kEpisodeRateBound &&
              kOtherRural.episode_rate.units < kEpisodeRateBound);

}  // namespace episode_rate_detail

inline EpisodeRateRow select_episode_rate(const Text<1>& init_pay_indicator, bool rural) {
  using namespace episode_rate_detail;
  const bool submitted = init_pay_indicator.equals("0") || init_pay_indicator.equals("1");
  if (submitted) return rural ? kSubmittedRural : kSubmittedUrban;
  return rural ? kOtherRural : kOtherUrban;
}

}  // namespace quorvelin
