#pragma once
// The two bill-type lists, compared as exact three-character strings.

#include <array>
#include <cstdint>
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

// Every listed type is "32" or "33" followed by one character. The driver and the calculator
// ask several times for each claim, so a list is kept as a flag for each third character
// after each of the two beginnings: one test of the first two characters and one table read.
struct BillTypeSet {
  std::array<std::array<bool, 256>, 2> listed_after{};  // after "32", after "33"
};

constexpr bool begins_32_or_33(std::string_view t) {
  return t[0] == '3' && (t[1] == '2' || t[1] == '3');
}

template <std::size_t N>
constexpr BillTypeSet bill_type_set(const std::array<std::string_view, N>& types) {
  BillTypeSet set;
  for (std::string_view t : types)
    set.listed_after[t[1] - '2'][static_cast<unsigned char>(t[2])] = true;
  return set;
}

constexpr bool all_begin_32_or_33(std::span<const std::string_view> types) {
  for (std::string_view t : types)
    if (!begins_32_or_33(t)) return false;
  return true;
}
static_assert(all_begin_32_or_33(kInitialPaymentBillTypes));
static_assert(all_begin_32_or_33(kFinalClaimBillTypes));

inline constexpr BillTypeSet kInitialPaymentBills = bill_type_set(kInitialPaymentBillTypes);
inline constexpr BillTypeSet kFinalClaimBills = bill_type_set(kFinalClaimBillTypes);

inline bool is_listed_bill(const Text<3>& tob, const BillTypeSet& set) {
  if (tob.chars[0] != '3') return false;
  const unsigned after = static_cast<unsigned char>(tob.chars[1]) - static_cast<unsigned>('2');
  if (after > 1) return false;
  return set.listed_after[after][static_cast<unsigned char>(tob.chars[2])];
}

inline bool is_initial_payment_bill(const Text<3>& tob) {
  return is_listed_bill(tob, kInitialPaymentBills);
}

inline bool is_final_claim_bill(const Text<3>& tob) {
  return is_listed_bill(tob, kFinalClaimBills);
}

}  // namespace quorvelin
