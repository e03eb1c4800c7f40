#pragma once
// Which of the two bill-type lists a claim's type of bill is on. The driver asks at several
// steps; one table read answers for both lists.

#include <array>
#include <cstdint>

#include "records/bill_types.hpp"

namespace quorvelin {

enum class BillKind : std::uint8_t { kNeither, kInitialPayment, kFinalClaim };

namespace bill_kind_detail {

// By the beginning ("32" or "33") and the third character, as the lists are kept.
using KindTable = std::array<std::array<BillKind, 256>, 2>;

constexpr KindTable kind_table() {
  KindTable table{};
  for (int after = 0; after < 2; ++after)
    for (int c = 0; c < 256; ++c) {
      const bool initial = kInitialPaymentBills.listed_after[after][c];
      const bool final_claim = kFinalClaimBills.listed_after[after][c];
      if (initial && final_claim) throw "a type of bill on both lists";
      table[after][c] = initial       ? BillKind::kInitialPayment
                        : final_claim ? BillKind::kFinalClaim
                                      : BillKind::kNeither;
    }
  return table;
}

inline constexpr KindTable kKinds = kind_table();

}  // namespace bill_kind_detail

// As is_initial_payment_bill and is_final_claim_bill, which never both hold.
inline BillKind bill_kind(const Text<3>& tob) {
  if (tob.chars[0] != '3') return BillKind::kNeither;
  const unsigned after = static_cast<unsigned char>(tob.chars[1]) - static_cast<unsigned>('2');
  if (after > 1) return BillKind::kNeither;
  return bill_kind_detail::kKinds[after][static_cast<unsigned char>(tob.chars[2])];
}

}  // namespace quorvelin
