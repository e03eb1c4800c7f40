#include "calculator/visit_counts.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/digit_sums.hpp"

namespace quorvelin {
namespace {

constexpr int kTherapyLines = 3;

// A line's visit count and outlier units lie side by side, eight characters in all.
static_assert(offsetof(RevenueLine, hha_revenue_qty_outl_units) ==
                  offsetof(RevenueLine, hha_revenue_qty_cov_visits) + 3 &&
              sizeof(RevenueLine::hha_revenue_qty_cov_visits) == 3 &&
              sizeof(RevenueLine::hha_revenue_qty_outl_units) == 5);

// The eight count characters of a line, the first in the lowest byte.
std::uint64_t count_chars(const RevenueLine& line) {
  return field_digits::load_in_reading_order<std::uint64_t>(
      reinterpret_cast<const char*>(&line) + offsetof(RevenueLine, hha_revenue_qty_cov_visits));
}

// The digits of a line's visit count, one in each of the three lowest bytes.
constexpr std::uint64_t kVisitDigits = 0x0F0F0Full;

// The digits of its outlier units, one in each of the five highest bytes.
constexpr std::uint64_t kUnitDigits = 0x0F0F0F0F0F000000ull;

// Sums of the lines' visit digits place by place, and the test of all their count characters.
struct DigitSums {
  std::uint64_t therapy = 0;
  std::uint64_t other = 0;
  digit_sums::DigitTest test;
};

inline DigitSums sum_digits(const RevenueLine* lines) {
  DigitSums sums;
#pragma GCC unroll 3
  for (int n = 0; n < kTherapyLines; ++n) {
    const std::uint64_t chars = count_chars(lines[n]);
    sums.test.add(chars);
    sums.therapy += chars & kVisitDigits;
  }
#pragma GCC unroll 3
  for (int n = kTherapyLines; n < kRevenueLines; ++n) {
    const std::uint64_t chars = count_chars(lines[n]);
    sums.test.add(chars);
    sums.other += chars & kVisitDigits;
  }
  return sums;
}

// Counts that are not digits are paid as none; then every count is digits.
[[gnu::noinline]] DigitSums clean_and_sum(RevenueLine* lines) {
  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = lines[n];
    if (!line.hha_revenue_qty_cov_visits.numeric()) line.hha_revenue_qty_cov_visits.zero();
    if (!line.hha_revenue_qty_outl_units.numeric()) line.hha_revenue_qty_outl_units.zero();
  }
  return sum_digits(lines);
}

// The therapy and total visits are each below 10^4 (three and six lines of at most 999), so
// the two five-digit fields, side by side, are a '0' and four digits each: the eight digits
// are worked out at once as one number of eight digits.
static_assert(offsetof(ClaimOutputs, hha_total_visits) ==
                  offsetof(ClaimOutputs, hha_therapy_visits) + 5 &&
              sizeof(ClaimOutputs::hha_therapy_visits) == 5 &&
              sizeof(ClaimOutputs::hha_total_visits) == 5);
void post_visit_totals(ClaimOutputs& out, int therapy, int total) {
  const std::uint64_t digits =
      field_digits::eight_digit_word(static_cast<std::uint32_t>(therapy * 10'000 + total));
  char* therapy_chars = out.hha_therapy_visits.digits;
  char* total_chars = out.hha_total_visits.digits;
  therapy_chars[0] = '0';
  std::memcpy(therapy_chars + 1, &digits, 4);
  total_chars[0] = '0';
  std::memcpy(total_chars + 1, reinterpret_cast<const char*>(&digits) + 4, 4);
}

}  // namespace

VisitCounts clean_and_total_visits(ClaimRecord& claim) {
  RevenueLine* lines = claim.hha_revenue_data;
  // Counts are almost always digits, which one test of all lines' characters shows.
  DigitSums sums = sum_digits(lines);
  if (!sums.test.all_digits()) sums = clean_and_sum(lines);
  const int therapy = digit_sums::three_place_value(sums.therapy);
  VisitCounts counts;
  // Some line has outlier units when the OR of all lines' unit digits is not zero.
  counts.any_outlier_units = (sums.test.any & kUnitDigits) != 0;
  counts.total_visits = therapy + digit_sums::three_place_value(sums.other);
  post_visit_totals(claim.hha_outputs, therapy, counts.total_visits);
  return counts;
}

}  // namespace quorvelin
