#include "records/claim_visits.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvelin {
namespace {

constexpr int kTherapyLines = 3;

// A line's visit count and outlier units lie side by side, eight characters in all.
static_assert(offsetof(RevenueLine, hha_revenue_qty_outl_units) ==
                  offsetof(RevenueLine, hha_revenue_qty_cov_visits) + 3 &&
              sizeof(RevenueLine::hha_revenue_qty_cov_visits) == 3 &&
              sizeof(RevenueLine::hha_revenue_qty_outl_units) == 5);

// The eight characters of a line's two counts, the first in the lowest byte.
std::uint64_t counts_word(const RevenueLine& line) {
  return field_digits::load_in_reading_order<std::uint64_t>(line.hha_revenue_qty_cov_visits.digits);
}

// The three visit digits of a counts word, one a byte.
constexpr std::uint64_t kVisitDigits = 0x0F0F0F;

// A number from the sums of its three digits by position (hundreds, tens, units).
long long from_digit_sums(std::uint64_t sums) {
  return static_cast<long long>((sums & 0xFF) * 100 + (sums >> 8 & 0xFF) * 10 +
                                (sums >> 16 & 0xFF));
}

}  // namespace

void clean_and_total_visits(ClaimRecord& claim) {
  // Both counts of a line are almost always digits, which one test of their eight characters
  // shows; counts that are not digits are paid as none. The visits are then summed digit by
  // digit: six digits of at most 9 at one position stay far below a byte's limit.
  std::uint64_t therapy_sums = 0;
  std::uint64_t other_sums = 0;
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = claim.hha_revenue_data[n];
    std::uint64_t counts = counts_word(line);
    if (!field_digits::all_digits(counts)) {
      if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
      if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
      counts = counts_word(line);
    }
    (n < kTherapyLines ? therapy_sums : other_sums) += counts & kVisitDigits;
  }
  claim.hha_outputs.hha_therapy_visits.store_whole(from_digit_sums(therapy_sums));
  claim.hha_outputs.hha_total_visits.store_whole(from_digit_sums(therapy_sums + other_sums));
}

}  // namespace quorvelin
