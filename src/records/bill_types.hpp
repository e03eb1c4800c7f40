#pragma once
// The two bill-type lists, compared as exact three-character strings.

#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

inline constexpr std::array<std::string_view, 2> kInitialPaymentBillTypes = {"322", "332"};
inline constexpr std::array<std::string_view, 22> kFinalClaimBillTypes = {
    "329", "339", "327", "337", "32G", "33G", "32I", "33I", "32J", "33J", "32M",
    "33M", "32Q", "32F", "32K", "32P", "32H", "33Q", "33F", "33K", "33P", "33H"};

constexpr bool all_three_characters(std::span<const std::string_view> types) {
  for (std::string_view t : types)
    if (t.size() != 3) return false;
  return true;
}
static_assert(all_three_characters(kInitialPaymentBillTypes));
static_assert(all_three_characters(kFinalClaimBillTypes));

// Every listed type has three characters; a fixed-width compare is done in registers.
template <std::size_t N>
bool is_listed_bill(const Text<3>& tob, const std::array<std::string_view, N>& types) {
  for (std::string_view t : types)
    if (std::memcmp(tob.chars, t.data(), 3) == 0) return true;
  return false;
}

inline bool is_initial_payment_bill(const Text<3>& tob) {
  return is_listed_bill(tob, kInitialPaymentBillTypes);
}

inline bool is_final_claim_bill(const Text<3>& tob) {
  return is_listed_bill(tob, kFinalClaimBillTypes);
}

}  // namespace quorvelin
