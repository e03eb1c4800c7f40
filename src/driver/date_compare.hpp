#pragma once
// Dates are eight characters, century, year, month, day, compared character by character by
// character code, so a blank date is earlier than any date written in digits.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

// The eight characters as one number whose order is their character-code order: the first
// character is the most significant byte. Compares in registers, as a byte-wise compare would.
inline std::uint64_t date_order_key(const char* chars) {
  std::uint64_t key;
  std::memcpy(&key, chars, sizeof(key));
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  return key;
}

// The eight characters of a date whose order key is `key`.
inline void date_of_order_key(std::uint64_t key, char* chars) {
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  std::memcpy(chars, &key, sizeof(key));
}

inline int compare_date_keys(std::uint64_t a, std::uint64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

inline int compare_date(const Text<8>& date, std::string_view literal) {
  return compare_date_keys(date_order_key(date.chars), date_order_key(literal.data()));
}

inline int compare_date(const Text<8>& a, const Text<8>& b) {
  return compare_date_keys(date_order_key(a.chars), date_order_key(b.chars));
}

inline bool same_year(const Text<8>& a, const Text<8>& b) {
  return std::memcmp(a.chars, b.chars, 4) == 0;
}

}  // namespace quorvelin
