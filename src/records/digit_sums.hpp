#pragma once
// Counts of several lines or entries added up without reading each one's value: their digit
// characters are tested for digits and summed place by place, a byte for each place, in one
// word.

#include <cstdint>

namespace quorvelin::digit_sums {

// Whether every character of several words is a digit, from the AND and the OR of the words
// and the OR of the words with 6 added to each byte: three operations a word rather than a
// test of each. Every high half is 3 when the AND and the OR of the high halves both are 3 (the
// AND shows bits 0 and 1 in every word, the OR bits 2 and 3 in none). Then adding 6 to a byte
// carries into its high half, making it 4, exactly when its low half is above 9, and never
// into the next byte.
struct DigitTest {
  std::uint64_t all = ~0ull;
  std::uint64_t any = 0;
  std::uint64_t any_plus_six = 0;

  void add(std::uint64_t chars) {
    all &= chars;
    any |= chars;
    any_plus_six |= chars + 0x0606060606060606ull;
  }
  bool all_digits() const {
    constexpr std::uint64_t kAllZeroDigits = 0x3030303030303030ull;
    constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
    constexpr std::uint64_t kCarriedIntoHighHalf = 0x4040404040404040ull;
    return (((all ^ kAllZeroDigits) | (any ^ kAllZeroDigits)) & kHighHalves) == 0 &&
           (any_plus_six & kCarriedIntoHighHalf) == 0;
  }
};

// The number of three places whose digit sums are in the three lowest bytes, the first place
// the most significant. Sums of up to 28 counts fit their bytes.
inline int three_place_value(std::uint64_t sums) {
  return static_cast<int>((sums & 0xFF) * 100 + ((sums >> 8) & 0xFF) * 10 + ((sums >> 16) & 0xFF));
}

}  // namespace quorvelin::digit_sums
