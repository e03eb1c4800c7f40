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

// The three characters as one number: equal numbers are equal types.
constexpr std::uint32_t bill_type_key(const char* chars) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(chars[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(chars[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(chars[2]));
}

template <std::size_t N>
constexpr std::array<std::uint32_t, N> bill_type_keys(
    const std::array<std::string_view, N>& types) {
  std::array<std::uint32_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = bill_type_key(types[i].data());
  return keys;
}
inline constexpr auto kInitialPaymentBillKeys = bill_type_keys(kInitialPaymentBillTypes);
inline constexpr auto kFinalClaimBillKeys = bill_type_keys(kFinalClaimBillTypes);

// Every key is compared, without an early exit: the compares then run side by side in
// registers. The driver and the calculator ask several times for each claim.
template <std::size_t N>
bool is_listed_bill(const Text<3>& tob, const std::array<std::uint32_t, N>& keys) {
  const std::uint32_t key = bill_type_key(tob.chars);
  bool listed = false;
  for (std::uint32_t k : keys) listed |= k == key;
  return listed;
}

inline bool is_initial_payment_bill(const Text<3>& tob) {
  return is_listed_bill(tob, kInitialPaymentBillKeys);
}

inline bool is_final_claim_bill(const Text<3>& tob) {
  return is_listed_bill(tob, kFinalClaimBillKeys);
}

}  // namespace quorvelin
