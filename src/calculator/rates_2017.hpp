#pragma once
// The figures of the 2017 payment period, every one the calculator prices with, and the bound of
// each table beside it: the next period's rates are a change of this file alone. Each figure is
// held as published, none derived from another at run time.

#include <array>

#include "calculator/amounts.hpp"

namespace quorvelin {

// Wage adjustment: the labor and non-labor shares of an amount, five decimals each.
inline constexpr auto kLaborShare = exactly<figure("0.78535")>();
inline constexpr auto kNonlaborShare = exactly<figure("0.21465")>();

// Standardized episode rates of the period and their fixed-loss amounts: the rate update of the
// 2017 period. Agencies that submitted quality data ("0", "1") get the higher rates; rural areas
// get the rural add-on. The fixed-loss amount is 55% of its rate, held as published rather than
// computed.
using EpisodeRate = Amount<2, 0, 309'999>;  // every rate is below 3,100.00
using OutlierLossAmount = Amount<2, 0, 169'999>;

struct EpisodeRateRow {
  EpisodeRate episode_rate;
  OutlierLossAmount outlier_loss_amt;
};

namespace rates_2017_detail {

consteval EpisodeRateRow row(const char* episode_rate, const char* outlier_loss_amt) {
  return {figure_of<EpisodeRate>(episode_rate), figure_of<OutlierLossAmount>(outlier_loss_amt)};
}

}  // namespace rates_2017_detail

inline constexpr EpisodeRateRow kSubmittedUrban = rates_2017_detail::row("2989.97", "1644.48");
inline constexpr EpisodeRateRow kSubmittedRural = rates_2017_detail::row("3079.67", "1693.82");
inline constexpr EpisodeRateRow kOtherUrban = rates_2017_detail::row("2931.63", "1612.40");
inline constexpr EpisodeRateRow kOtherRural = rates_2017_detail::row("3019.58", "1660.77");

// Non-routine supply amounts of the period by severity level (rows 1 to 6) and by area and
// quality-data group (columns: rural "0"/"1", rural "2"/"3", urban "0"/"1", urban "2"/"3").
using SupplyAmount = Unsigned64<5>;  // every amount is below 1,000.00

namespace rates_2017_detail {

consteval std::array<SupplyAmount, 4> supply_row(const char* rural_submitted,
                                                 const char* rural_other,
                                                 const char* urban_submitted,
                                                 const char* urban_other) {
  return {figure_of<SupplyAmount>(rural_submitted), figure_of<SupplyAmount>(rural_other),
          figure_of<SupplyAmount>(urban_submitted), figure_of<SupplyAmount>(urban_other)};
}

}  // namespace rates_2017_detail

inline constexpr std::array<std::array<SupplyAmount, 4>, 6> kSupplyAmounts = {
    rates_2017_detail::supply_row("14.59", "14.30", "14.16", "13.89"),
    rates_2017_detail::supply_row("52.68", "51.65", "51.15", "50.15"),
    rates_2017_detail::supply_row("144.46", "141.63", "140.24", "137.51"),
    rates_2017_detail::supply_row("214.62", "210.42", "208.35", "204.30"),
    rates_2017_detail::supply_row("330.96", "324.47", "321.29", "315.05"),
    rates_2017_detail::supply_row("569.21", "558.06", "554.79", "541.85"),
};

// Initial percentage payment: the share of the episode's expected payment paid on the first
// bill, one decimal each: the first episode of an admission, a later one.
inline constexpr auto kFirstEpisodePercentage = exactly<figure("0.6")>();
inline constexpr auto kLaterEpisodePercentage = exactly<figure("0.5")>();

// First-episode add-on of a low-utilisation episode, a factor of four decimals of the per-visit
// rate of the discipline that came first: physical therapy, speech-language pathology, skilled
// nursing.
inline constexpr auto kAddOnFactorPt = exactly<figure("0.6700")>();
inline constexpr auto kAddOnFactorSlp = exactly<figure("0.6266")>();
inline constexpr auto kAddOnFactorSn = exactly<figure("0.8451")>();

// Outlier: the share of the imputed cost beyond the threshold that is paid, and the agency's
// outlier allowance as a share of its payment total, two decimals each.
inline constexpr auto kLossSharingPct = exactly<figure("0.80")>();
inline constexpr auto kAgencyOutlierShare = exactly<figure("0.10")>();

}  // namespace quorvelin
