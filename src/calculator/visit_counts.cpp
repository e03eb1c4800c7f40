#include <cstddef>

#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

constexpr int kTherapyLines = 3;
constexpr std::uint64_t kOutlierUnitsPlaces = 100'000;

}  // namespace

// A line's visit count and outlier units lie side by side, eight characters in all: they are
// tested and read as one word, and the two values parted by one division by a constant.
static_assert(offsetof(RevenueLine, hha_revenue_qty_outl_units) ==
                  offsetof(RevenueLine, hha_revenue_qty_cov_visits) + 3 &&
              sizeof(RevenueLine::hha_revenue_qty_cov_visits) == 3 &&
              sizeof(RevenueLine::hha_revenue_qty_outl_units) == 5);

LineCounts clean_and_count_visits(ClaimRecord& claim) {
  LineCounts counts;
  int therapy = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = claim.hha_revenue_data[n];
    const char* chars = line.hha_revenue_qty_cov_visits.digits;
    // Counts that are not digits are paid as none.
    if (!field_digits::eight_digits_at(chars)) {
      if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
      if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
    }
    const std::uint64_t both =
        field_digits::eight_digit_value(field_digits::load_in_reading_order<std::uint64_t>(chars));
    const auto visits = static_cast<int>(both / kOutlierUnitsPlaces);
    counts.visits[n] = visits;
    counts.outlier_units[n] = static_cast<int>(both % kOutlierUnitsPlaces);
    counts.total_visits += visits;
    if (n < kTherapyLines) therapy += visits;
  }
  claim.hha_outputs.hha_therapy_visits.store_whole(therapy);
  claim.hha_outputs.hha_total_visits.store_whole(counts.total_visits);
  return counts;
}

}  // namespace quorvelin
