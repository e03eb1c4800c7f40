#include "calculator/visit_counts.hpp"

#include <cstddef>

#include "records/digit_sums.hpp"

namespace quorvelin {
namespace {

// Physical, occupational and speech therapy: the first three lines.
constexpr int kTherapyLines = 3;

// The digits of every line's visit count, the therapy lines' apart, with the test of every count
// character: a line's visit count and outlier units lie side by side, eight characters in all.
static_assert(offsetof(RevenueLine, hha_revenue_qty_outl_units) ==
                  offsetof(RevenueLine, hha_revenue_qty_cov_visits) + 3 &&
              sizeof(RevenueLine::hha_revenue_qty_cov_visits) == 3 &&
              sizeof(RevenueLine::hha_revenue_qty_outl_units) == 5);
inline digit_sums::GroupSums sum_counts(const RevenueLine* lines) {
  return digit_sums::sum_first_three_of_groups<kRevenueLines, kTherapyLines, sizeof(RevenueLine),
                                               offsetof(RevenueLine, hha_revenue_qty_cov_visits)>(
      reinterpret_cast<const char*>(lines));
}

// Counts that are not digits are paid as none; then every count is digits.
[[gnu::noinline]] digit_sums::GroupSums clean_and_sum(RevenueLine* lines) {
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = lines[n];
    if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
    if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
  }
  return sum_counts(lines);
}

}  // namespace

VisitCounts clean_and_total_visits(ClaimRecord& claim) {
  RevenueLine* lines = claim.hha_revenue_data;
  digit_sums::GroupSums sums = sum_counts(lines);
  if (!sums.test.all_digits()) sums = clean_and_sum(lines);
  const int therapy = digit_sums::three_place_value(sums.first);
  VisitCounts counts;
  counts.any_outlier_units = sums.any_value_after_three();
  counts.total_visits = therapy + digit_sums::three_place_value(sums.rest);
  // The therapy and total visits are each below 10^4 (three and six lines of at most 999).
  store_two_below_ten_thousand(
      claim.hha_outputs.hha_therapy_visits, static_cast<std::uint32_t>(therapy),
      claim.hha_outputs.hha_total_visits, static_cast<std::uint32_t>(counts.total_visits));
  return counts;
}

}  // namespace quorvelin
