#pragma once
// The six revenue lines of a claim as one view: what pricing asks of all of them at once. The
// layout tricks (counts read as words at their offsets, neighbouring fields cleared together,
// loops unrolled) are here, so a pricing step reads as its rule.

#include <cstddef>
#include <cstring>

#include "records/claim_record.hpp"
#include "records/digit_sums.hpp"

namespace quorvelin {
namespace revenue_lines_detail {

// A line's visit count and outlier units lie side by side, eight characters in all.
static_assert(offsetof(RevenueLine, hha_revenue_qty_outl_units) ==
                  offsetof(RevenueLine, hha_revenue_qty_cov_visits) + 3 &&
              sizeof(RevenueLine::hha_revenue_qty_cov_visits) == 3 &&
              sizeof(RevenueLine::hha_revenue_qty_outl_units) == 5);
// A line's cost and add-on amount lie side by side.
static_assert(offsetof(RevenueLine, hha_revenue_add_on_visit_amt) ==
              offsetof(RevenueLine, hha_revenue_cost) + sizeof(RevenueLine::hha_revenue_cost));

}  // namespace revenue_lines_detail

// Physical, occupational and speech therapy: the first three lines.
inline constexpr int kTherapyLines = 3;

// The digits of every line's visit count, the therapy lines' apart from the others, with the
// test of every count character (visits and outlier units).
inline digit_sums::GroupSums revenue_count_sums(const RevenueLine (&lines)[kRevenueLines]) {
  return digit_sums::sum_first_three_of_groups<kRevenueLines, kTherapyLines, sizeof(RevenueLine),
                                               offsetof(RevenueLine, hha_revenue_qty_cov_visits)>(
      reinterpret_cast<const char*>(lines));
}

// Whether any line carries no revenue code.
inline bool any_blank_revenue_code(const RevenueLine (&lines)[kRevenueLines]) {
  bool any_blank = false;
#pragma GCC unroll 6
  for (const RevenueLine& line : lines) any_blank |= line.hha_revenue_code.is_blank();
  return any_blank;
}

// Every line's cost and add-on amount to zero.
inline void zero_costs_and_add_ons(RevenueLine (&lines)[kRevenueLines]) {
#pragma GCC unroll 6
  for (RevenueLine& line : lines)
    std::memset(reinterpret_cast<char*>(&line) + offsetof(RevenueLine, hha_revenue_cost), '0',
                sizeof(line.hha_revenue_cost) + sizeof(line.hha_revenue_add_on_visit_amt));
}

}  // namespace quorvelin
