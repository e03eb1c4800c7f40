#pragma once
// The calculator's intermediate amounts, handed to an auditor's view when one is asked for.
// The calculator fills it only when given one.

#include <array>

#include "records/decimal.hpp"

namespace quorvelin {

enum class PricingPath { kNone, kInitialPercentage, kLowUtilisation, kCaseMix };

struct EntryTrace {
  bool priced = false;
  Decimal weighted_amount;  // weight x episode rate, rounded (prorated by days where it is)
  Decimal labor_amount;
  Decimal nonlabor_amount;
  Decimal supply_amount;
  // Share of the amount that is paid: the partial-episode proportion, the initial
  // percentage, or 1 where the payment is not prorated.
  Decimal proportion;
  Decimal payment;
  int days = 0;                 // day count the entry was priced with
  Decimal pep_weighted_amount;  // partial episode of several entries: amount for its days
};

struct LupaTrace {
  std::array<Decimal, 6> visit_amount;  // visits x per-visit rate before the wage adjustment
  std::array<Decimal, 6> line_cost;     // after the wage adjustment
  int add_on_line = 0;                  // 1, 3 or 4; 0 when no add-on was chosen
  bool add_on_withheld = false;         // chosen, then taken away: not a first episode, ...
  Decimal add_on_unadjusted;
  Decimal add_on_adjusted;
};

struct OutlierTrace {
  bool computed = false;
  Decimal loss_amount;
  Decimal adjusted_loss;
  Decimal episode_pay_total;
  Decimal threshold;
  std::array<Decimal, 6> units_amount;  // outlier units x per-unit rate before the adjustment
  std::array<Decimal, 6> imputed_cost;
  int lines_costed = 0;
  Decimal imputed_cost_total;
  Decimal excess;
  Decimal outlier_before_limit;
  bool limit_applied = false;
  Decimal cap_amount;
  Decimal cap_room;
  Decimal cap_left;
  bool withdrawn = false;
  Decimal outlier_amount;
};

struct PricingTrace {
  PricingPath path = PricingPath::kNone;
  Decimal wage_index;
  Decimal episode_rate;
  Decimal labor_share;  // of the rates priced with
  Decimal nonlabor_share;
  bool rural = false;
  int episode_type = 0;  // 0 to 4, as the case-mix return code reads it
  std::array<EntryTrace, 6> entries;
  LupaTrace lupa;
  OutlierTrace outlier;
};

}  // namespace quorvelin
