#include "records/claim_visits.hpp"

#include <cstddef>

namespace quorvelin {
namespace {

constexpr int kTherapyLines = 3;

}  // namespace

// A line's visit count and outlier units lie side by side, eight characters in all.
static_assert(offsetof(RevenueLine, hha_revenue_qty_outl_units) ==
                  offsetof(RevenueLine, hha_revenue_qty_cov_visits) + 3 &&
              sizeof(RevenueLine::hha_revenue_qty_cov_visits) +
                      sizeof(RevenueLine::hha_revenue_qty_outl_units) ==
                  8);

void clean_and_total_visits(ClaimRecord& claim) {
  // Counts that are not digits are paid as none. Both counts of a line are almost always
  // digits, which one test of their eight characters shows.
  for (RevenueLine& line : claim.hha_revenue_data) {
    if (field_digits::eight_digits_at(line.hha_revenue_qty_cov_visits.digits)) continue;
    if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
    if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
  }
  long long therapy = 0;
  long long total = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    const long long visits = claim.hha_revenue_data[n].hha_revenue_qty_cov_visits.whole();
    if (n < kTherapyLines) therapy += visits;
    total += visits;
  }
  claim.hha_outputs.hha_therapy_visits.store_whole(therapy);
  claim.hha_outputs.hha_total_visits.store_whole(total);
}

}  // namespace quorvelin
