#pragma once
// Tests of the claim's visit counts that need no value.

#include <cstdint>
#include <cstring>

#include "records/field_types.hpp"

namespace quorvelin {

// As count.whole() < 5, where each character counts by its low four bits: the first four
// characters count zero and the last less than 5.
inline bool fewer_than_five_visits(const Unsigned<5>& count) {
  std::uint32_t first_four;
  std::memcpy(&first_four, count.digits, sizeof(first_four));
  return (first_four & 0x0F0F0F0Fu) == 0 &&
         (static_cast<unsigned char>(count.digits[4]) & 0x0F) < 5;
}

}  // namespace quorvelin
