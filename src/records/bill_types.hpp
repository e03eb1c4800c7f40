#pragma once
// The two bill-type lists, compared as exact three-character strings, and which of them a
// claim's type of bill is on.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

inline constexpr std::array<std::string_view, 2> kInitialPaymentBillTypes = {"322", "332"};
inline constexpr std::array<std::string_view, 22> kFinalClaimBillTypes = {
    "329", "339", "327", "337", "32G", "33G", "32I", "33I", "32J", "33J", "32M",
    "33M", "32Q", "32F", "32K", "32P", "32H", "33Q", "33F", "33K", "33P", "33H"};

enum class BillKind : std::uint8_t { kNeither, kInitialPayment, kFinalClaim };

namespace bill_types_detail {

// Every listed type is "32" or "33" followed by one character, so the kind is kept for each
// third character after each of the two beginnings: one test of the first two characters and
// one table read answer for both lists.
using KindTable = std::array<std::array<BillKind, 256>, 2>;  // after "32", after "33"

constexpr void list_kind(KindTable& table, std::span<const std::string_view> types, BillKind kind) {
  for (std::string_view t : types) {
    if (t.size() != 3 || t[0] != '3' || (t[1] != '2' && t[1] != '3'))
      throw "a listed type of bill is \"32\" or \"33\" and one character";
    BillKind& listed = table[t[1] - '2'][static_cast<unsigned char>(t[2])];
    if (listed != BillKind::kNeither) throw "a type of bill on both lists";
    listed = kind;
  }
}

constexpr KindTable kind_table() {
  KindTable table{};
  list_kind(table, kInitialPaymentBillTypes, BillKind::kInitialPayment);
  list_kind(table, kFinalClaimBillTypes, BillKind::kFinalClaim);
  return table;
}

inline constexpr KindTable kKinds = kind_table();

}  // namespace bill_types_detail

inline BillKind bill_kind(const Text<3>& tob) {
  if (tob.chars[0] != '3') return BillKind::kNeither;
  const unsigned after = static_cast<unsigned char>(tob.chars[1]) - static_cast<unsigned>('2');
  if (after > 1) return BillKind::kNeither;
  return bill_types_detail::kKinds[after][static_cast<unsigned char>(tob.chars[2])];
}

inline bool is_initial_payment_bill(const Text<3>& tob) {
  return bill_kind(tob) == BillKind::kInitialPayment;
}

inline bool is_final_claim_bill(const Text<3>& tob) {
  return bill_kind(tob) == BillKind::kFinalClaim;
}

}  // namespace quorvelin
