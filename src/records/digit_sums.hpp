#pragma once
// Counts of several lines or entries added up without reading each one's value: their digit
// characters are tested for digits and summed place by place, a byte for each place, in one
// word.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "records/field_types.hpp"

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

// Place-by-place sums of the first three characters of eight-character groups, with the digit
// test of every character: the groups of Count records of Stride bytes, at Offset in each, the
// first Split records summed apart from the rest. Each group is read as one word, first character
// lowest; sums of up to 28 groups fit their bytes.
struct GroupSums {
  std::uint64_t first = 0;
  std::uint64_t rest = 0;
  DigitTest test;

  // Whether any of the five characters after the first three, in any group, has a digit value
  // other than zero.
  bool any_value_after_three() const { return (test.any & 0x0F0F0F0F0F000000ull) != 0; }
};

template <int Count, int Split, std::size_t Stride, std::size_t Offset>
[[gnu::always_inline]] inline GroupSums sum_first_three_of_groups(const char* records) {
  static_assert(Count <= 28 && Split <= Count && Offset + 8 <= Stride);
  constexpr std::uint64_t kFirstThreeDigits = 0x0F0F0Full;
  const auto chars_of = [records](int n) {
    return field_digits::load_in_reading_order<std::uint64_t>(records + n * Stride + Offset);
  };
  GroupSums sums;
#pragma GCC unroll 28
  for (int n = 0; n < Split; ++n) {
    const std::uint64_t chars = chars_of(n);
    sums.test.add(chars);
    sums.first += chars & kFirstThreeDigits;
  }
#pragma GCC unroll 28
  for (int n = Split; n < Count; ++n) {
    const std::uint64_t chars = chars_of(n);
    sums.test.add(chars);
    sums.rest += chars & kFirstThreeDigits;
  }
  return sums;
}

// The value of a three-digit count, or 0 when any of its characters is not a digit: the three
// characters go into one word below five '0's, which is tested and read at once.
inline int three_digit_value_or_zero(const Unsigned<3>& count) {
  constexpr std::uint64_t kLeadingZeroDigits = 0x0000003030303030ull;
  const std::uint64_t word = field_digits::chars_word<3>(count.digits) | kLeadingZeroDigits;
  if (!field_digits::all_digits(word)) return 0;
  return static_cast<int>(field_digits::eight_digit_value(word));
}

// The total of a three-digit count of Count records of Stride bytes, the count at Offset in
// each, when every count is three digits. Two records' counts go into one word, each below a
// '0'; the digits are summed place by place (a place of at most 28 counts stays within its
// byte).
template <int Count, std::size_t Stride, std::size_t Offset>
inline std::optional<int> total_of_three_digit_counts(const char* records) {
  static_assert(Count % 2 == 0 && Count <= 28);
  // A count's characters and the byte after them are read as one word.
  static_assert(Offset + 4 <= Stride);
  const auto count_chars = [records](int n) -> std::uint64_t {
    const std::uint32_t chars =
        field_digits::load_in_reading_order<std::uint32_t>(records + n * Stride + Offset);
    return (chars & 0xFFFFFFu) | 0x30000000u;
  };
  std::uint64_t sums = 0;
  DigitTest test;
#pragma GCC unroll 14
  for (int n = 0; n < Count; n += 2) {
    const std::uint64_t pair = count_chars(n) | count_chars(n + 1) << 32;
    test.add(pair);
    sums += pair & 0x000F0F0F000F0F0Full;
  }
  if (!test.all_digits()) return std::nullopt;
  return three_place_value(sums + (sums >> 32));
}

}  // namespace quorvelin::digit_sums
