#include "records/visit_counts.hpp"

#include "records/revenue_lines.hpp"

namespace quorvelin {
namespace {

// Counts that are not digits are paid as none; then every count is digits. Kept out of line:
// claims rarely carry such counts.
[[gnu::noinline]] digit_sums::GroupSums clean_and_sum(RevenueLine (&lines)[kRevenueLines]) {
  for (RevenueLine& line : lines) {
    if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
    if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
  }
  return revenue_count_sums(lines);
}

}  // namespace

VisitCounts clean_and_total_visits(ClaimRecord& claim) {
  digit_sums::GroupSums sums = revenue_count_sums(claim.hha_revenue_data);
  if (!sums.test.all_digits()) sums = clean_and_sum(claim.hha_revenue_data);
  VisitCounts counts;
  counts.therapy_visits = digit_sums::three_place_value(sums.first);
  counts.any_outlier_units = sums.any_value_after_three();
  counts.total_visits = counts.therapy_visits + digit_sums::three_place_value(sums.rest);
  post_visit_totals(claim, counts);
  return counts;
}

void post_visit_totals(ClaimRecord& claim, const VisitCounts& counts) {
  // The therapy and total visits are each below 10^4 (three and six lines of at most 999).
  store_two_below_ten_thousand(
      claim.hha_outputs.hha_therapy_visits, static_cast<std::uint32_t>(counts.therapy_visits),
      claim.hha_outputs.hha_total_visits, static_cast<std::uint32_t>(counts.total_visits));
}

}  // namespace quorvelin
