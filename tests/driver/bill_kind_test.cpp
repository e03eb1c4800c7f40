#include "driver/bill_kind.hpp"

#include <gtest/gtest.h>

namespace quorvelin {
namespace {

// The one table read must say what the two lists say, for every byte in every place.
TEST(BillKind, AgreesWithBothLists) {
  Text<3> tob;
  for (int first : {0x33, 0x32, 0x33 | 0x80, 0})
    for (int second = 0; second < 256; ++second)
      for (int third = 0; third < 256; ++third) {
        tob.chars[0] = static_cast<char>(first);
        tob.chars[1] = static_cast<char>(second);
        tob.chars[2] = static_cast<char>(third);
        const BillKind expected = is_initial_payment_bill(tob) ? BillKind::kInitialPayment
                                  : is_final_claim_bill(tob)   ? BillKind::kFinalClaim
                                                               : BillKind::kNeither;
        ASSERT_EQ(bill_kind(tob), expected) << first << " " << second << " " << third;
      }
  tob.assign("322");
  EXPECT_EQ(bill_kind(tob), BillKind::kInitialPayment);
  tob.assign("33Q");
  EXPECT_EQ(bill_kind(tob), BillKind::kFinalClaim);
}

}  // namespace
}  // namespace quorvelin
