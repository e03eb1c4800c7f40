#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

// The standardized episode rates of the period and their fixed-loss amounts (55% of the rate,
// held as published rather than computed). Agencies that submitted quality data ("0", "1") get
// the higher rates; rural areas get the rural add-on.
constexpr EpisodeRateRow kSubmittedUrban{Decimal::parse("2989.97"), Decimal::parse("1644.48")};
constexpr EpisodeRateRow kSubmittedRural{Decimal::parse("3079.67"), Decimal::parse("1693.82")};
constexpr EpisodeRateRow kOtherUrban{Decimal::parse("2931.63"), Decimal::parse("1612.40")};
constexpr EpisodeRateRow kOtherRural{Decimal::parse("3019.58"), Decimal::parse("1660.77")};

}  // namespace

EpisodeRateRow select_episode_rate(const Text<1>& init_pay_indicator, bool rural) {
  const bool submitted = init_pay_indicator.equals("0") || init_pay_indicator.equals("1");
  if (submitted) return rural ? kSubmittedRural : kSubmittedUrban;
  return rural ? kOtherRural : kOtherUrban;
}

}  // namespace quorvelin
