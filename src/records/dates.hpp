#pragma once
// Dates are eight characters, century, year, month, day, ordered character by character by
// character code, so a blank date is earlier than any date written in digits. Every date compare
// of pricing and every effective date the lookup index keeps is this order.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "records/field_types.hpp"

namespace quorvelin {

// The eight characters of a date as one number whose order is their character-code order: the
// first character is the most significant byte.
using DateKey = std::uint64_t;

constexpr DateKey date_order_key(const char* chars) {
  if (std::is_constant_evaluated()) {
    DateKey key = 0;
    for (int i = 0; i < 8; ++i) key = key << 8 | static_cast<unsigned char>(chars[i]);
    return key;
  }
  // One load in the order of the characters.
  DateKey key;
  std::memcpy(&key, chars, sizeof(key));
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  return key;
}

inline DateKey date_order_key(const Text<8>& date) {
  return date_order_key(date.chars);
}

// The eight characters of a date whose order key is `key`.
inline void date_of_order_key(DateKey key, Text<8>& date) {
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  std::memcpy(date.chars, &key, sizeof(key));
}

// A date the rules name, eight characters checked when the program is compiled.
struct DateLiteral {
  DateKey key;
  template <std::size_t N>
  consteval DateLiteral(const char (&text)[N]) : key(date_order_key(text)) {
    static_assert(N == 9, "a date is eight characters");
  }
};

inline int compare_date_keys(DateKey a, DateKey b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

inline int compare_date(const Text<8>& a, const Text<8>& b) {
  return compare_date_keys(date_order_key(a), date_order_key(b));
}

inline int compare_date(const Text<8>& date, DateLiteral literal) {
  return compare_date_keys(date_order_key(date), literal.key);
}

// A date held as text elsewhere. One of eight characters is compared as a date; any other is
// compared by character code over the characters it has, and never read beyond them.
inline int compare_date(const Text<8>& date, std::string_view other) {
  if (other.size() == 8) [[likely]]
    return compare_date_keys(date_order_key(date), date_order_key(other.data()));
  for (std::size_t i = 0; i < 8 && i < other.size(); ++i) {
    const auto a = static_cast<unsigned char>(date.chars[i]);
    const auto b = static_cast<unsigned char>(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return other.size() < 8 ? 1 : -1;
}

// An effective date of the through date's year and not after it: its key lies from the year's
// first key (the year's four characters followed by zero bytes) to the through date's key, so
// one unsigned compare of the distances from the year's start tests both.
inline bool in_year_up_to(DateKey effective, DateKey through) {
  const DateKey year_start = through & ~DateKey{0xFFFFFFFF};
  return effective - year_start <= through - year_start;
}

}  // namespace quorvelin
