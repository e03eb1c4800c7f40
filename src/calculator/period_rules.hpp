#pragma once
// A payment period's calculator rules as one value: the rule constants the steps price with and
// the period's rates. The steps read every figure from here, so a period is its rules file and
// the steps that change; the rates may come from a file instead of the built-in ones.

#include "records/amounts.hpp"
#include "records/field_types.hpp"
#include "records/period_rates.hpp"

namespace quorvelin {

// Bounds of the rule constants: each figure's own digits.
using EpisodeDays = Amount<0, 1, 999>;
using EpisodePercentage = Amount<1, 0, 10>;  // one decimal, at most the whole
using PaymentShare = Amount<2, 0, 100>;      // two decimals, at most the whole

// A date the rules give a meaning, as a number and as the digits a date field stores.
struct RuleDate {
  long long value;
  Unsigned<8> digits;
};

struct PeriodRules {
  // The calculator's version text in VERSION-AREA.
  Text<7> version;
  // Fewer visits than this in all and the episode is paid per visit.
  int low_utilisation_visits;
  // The days of a full episode: the most the case-mix entries may count, and the divisor of
  // their proration.
  EpisodeDays episode_days;
  // Initial percentage payment: the share paid on the first bill of the first episode of an
  // admission, and of a later one.
  EpisodePercentage first_episode_percentage;
  EpisodePercentage later_episode_percentage;
  // Outlier: the share of the imputed cost beyond the threshold that is paid, and the agency's
  // outlier allowance as a share of its payment total.
  PaymentShare loss_sharing_pct;
  PaymentShare agency_outlier_share;
  // Earliest dates of the add-on: one that stands for a missing date while the line is chosen,
  // and one that, on all three lines, means no add-on is wanted.
  RuleDate missing_date;
  long long no_add_on_date;
  PeriodRates rates;
};

}  // namespace quorvelin
