#pragma once
// The 2017 payment period: every rule constant and rate its calculator prices with. Each figure
// is held as published, none derived from another at run time.

#include "calculator/period_rules.hpp"

namespace quorvelin {
namespace rules_2017_detail {

template <typename To>
consteval To rate(const char* text) {
  return figure_of<To>(text);
}

consteval EpisodeRateRow row(const char* episode_rate, const char* outlier_loss_amt) {
  return {rate<EpisodeRate>(episode_rate), rate<OutlierLossAmount>(outlier_loss_amt)};
}

consteval std::array<SupplyAmount, kSupplyColumns> supply_row(const char* rural_submitted,
                                                              const char* rural_other,
                                                              const char* urban_submitted,
                                                              const char* urban_other) {
  return {rate<SupplyAmount>(rural_submitted), rate<SupplyAmount>(rural_other),
          rate<SupplyAmount>(urban_submitted), rate<SupplyAmount>(urban_other)};
}

consteval RuleDate rule_date(const char (&text)[9]) {
  RuleDate date{0, {}};
  for (int i = 0; i < 8; ++i) {
    date.value = date.value * 10 + (text[i] - '0');
    date.digits.digits[i] = text[i];
  }
  return date;
}

consteval Text<7> version_text(const char (&text)[8]) {
  Text<7> version{};
  for (int i = 0; i < 7; ++i) version.chars[i] = text[i];
  return version;
}

}  // namespace rules_2017_detail

// The rates of the period, also shipped as data/rates-2017.txt.
inline constexpr PeriodRates kRates2017 = [] {
  using namespace rules_2017_detail;
  PeriodRates r{};
  // The rate update of the period. Agencies that submitted quality data get the higher rates;
  // rural areas the rural add-on. Each fixed-loss amount is 55% of its rate, held as published.
  r.submitted_urban = row("2989.97", "1644.48");
  r.submitted_rural = row("3079.67", "1693.82");
  r.other_urban = row("2931.63", "1612.40");
  r.other_rural = row("3019.58", "1660.77");
  r.labor_share = rate<WageShare>("0.78535");
  r.nonlabor_share = rate<WageShare>("0.21465");
  // By severity level 1 to 6; rural "0"/"1", rural "2"/"3", urban "0"/"1", urban "2"/"3".
  r.supply_amounts = {
      supply_row("14.59", "14.30", "14.16", "13.89"),
      supply_row("52.68", "51.65", "51.15", "50.15"),
      supply_row("144.46", "141.63", "140.24", "137.51"),
      supply_row("214.62", "210.42", "208.35", "204.30"),
      supply_row("330.96", "324.47", "321.29", "315.05"),
      supply_row("569.21", "558.06", "554.79", "541.85"),
  };
  r.add_on_factor_pt = rate<AddOnFactor>("0.6700");
  r.add_on_factor_slp = rate<AddOnFactor>("0.6266");
  r.add_on_factor_sn = rate<AddOnFactor>("0.8451");
  return r;
}();

inline constexpr PeriodRules kRules2017 = {
    .version = rules_2017_detail::version_text("C2017.0"),
    .low_utilisation_visits = 5,
    .episode_days = rules_2017_detail::rate<EpisodeDays>("60"),
    .first_episode_percentage = rules_2017_detail::rate<EpisodePercentage>("0.6"),
    .later_episode_percentage = rules_2017_detail::rate<EpisodePercentage>("0.5"),
    .loss_sharing_pct = rules_2017_detail::rate<PaymentShare>("0.80"),
    .agency_outlier_share = rules_2017_detail::rate<PaymentShare>("0.10"),
    .missing_date = rules_2017_detail::rule_date("29990101"),
    .no_add_on_date = 99999999,
    .rates = kRates2017,
};

}  // namespace quorvelin
