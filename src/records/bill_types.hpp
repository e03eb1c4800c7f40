#pragma once
// The two bill-type lists, compared as exact three-character strings.

#include <array>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

inline constexpr std::array<std::string_view, 2> kInitialPaymentBillTypes = {"322", "332"};
inline constexpr std::array<std::string_view, 22> kFinalClaimBillTypes = {
    "329", "339", "327", "337", "32G", "33G", "32I", "33I", "32J", "33J", "32M",
    "33M", "32Q", "32F", "32K", "32P", "32H", "33Q", "33F", "33K", "33P", "33H"};

inline bool is_initial_payment_bill(const Text<3>& tob) {
  for (std::string_view t : kInitialPaymentBillTypes)
    if (tob.view() == t) return true;
  return false;
}

inline bool is_final_claim_bill(const Text<3>& tob) {
  for (std::string_view t : kFinalClaimBillTypes)
    if (tob.view() == t) return true;
  return false;
}

}  // namespace quorvelin
