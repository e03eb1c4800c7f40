#pragma once
// Dates are eight characters, century, year, month, day, compared character by character by
// character code, so a blank date is earlier than any date written in digits.

#include <cstring>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

inline int compare_date(const Text<8>& date, std::string_view literal) {
  return std::memcmp(date.chars, literal.data(), 8);
}

inline int compare_date(const Text<8>& a, const Text<8>& b) {
  return a.compare(b);
}

inline bool same_year(const Text<8>& a, const Text<8>& b) {
  return std::memcmp(a.chars, b.chars, 4) == 0;
}

}  // namespace quorvelin
