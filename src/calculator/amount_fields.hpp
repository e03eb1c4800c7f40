#pragma once
// The claim's and the tables' amount fields read into and stored from 64-bit amounts of the
// field's own scale. Every such field has at most eighteen digits, so its value always fits.

#include <cstddef>
#include <cstdint>

#include "calculator/fixed_amount.hpp"
#include "records/field_types.hpp"

namespace quorvelin {

// The field's value, each character read by its low four bits as the field reads it.
template <std::size_t N, std::size_t S>
inline FixedAmount<static_cast<int>(S)> amount_of(const Unsigned<N, S>& field) {
  static_assert(N <= 18);
  return {static_cast<std::int64_t>(field_digits::digits_value<N>(field.digits))};
}

// Stores x as the field stores a value of its own scale: the sign dropped, digits beyond N
// dropped. Returns the value the field now holds.
template <std::size_t N, std::size_t S>
inline FixedAmount<static_cast<int>(S)> store_amount(Unsigned<N, S>& field,
                                                     FixedAmount<static_cast<int>(S)> x) {
  static_assert(N <= 18);
  constexpr std::uint64_t kLimit = fixed_amount_detail::power_of_ten(static_cast<int>(N));
  std::uint64_t magnitude = fixed_amount_detail::magnitude(x.units);
  if (magnitude >= kLimit) magnitude %= kLimit;
  field_digits::write_wide<N>(field.digits, magnitude);
  return {static_cast<std::int64_t>(magnitude)};  // below 10^18
}

}  // namespace quorvelin
