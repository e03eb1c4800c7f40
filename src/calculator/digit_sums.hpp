#pragma once
// Counts of several lines or entries added up without reading each one's value: their digit
// characters are tested for digits and summed place by place, a byte for each place, in one
// word.

#include <cstdint>

namespace quorvelin::digit_sums {

// Zero when all eight characters are digits: their high halves are 3, and then adding 6 to the
// low halves carries into no high half (as field_digits::all_digits tests). Several words are
// tested at once by joining their results with `|`.
inline std::uint64_t not_digits(std::uint64_t chars) {
  constexpr std::uint64_t kAllZeroDigits = 0x3030303030303030ull;
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  return ((chars & kHighHalves) ^ kAllZeroDigits) |
         (((chars + 0x0606060606060606ull) & kHighHalves) ^ kAllZeroDigits);
}

// The number of three places whose digit sums are in the three lowest bytes, the first place
// the most significant. Sums of up to 28 counts fit their bytes.
inline int three_place_value(std::uint64_t sums) {
  return static_cast<int>((sums & 0xFF) * 100 + ((sums >> 8) & 0xFF) * 10 + ((sums >> 16) & 0xFF));
}

}  // namespace quorvelin::digit_sums
