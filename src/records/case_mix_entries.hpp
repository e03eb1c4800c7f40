#pragma once
// The six case-mix entries of a claim as one view: what pricing asks of all of them at once,
// with the layout tricks (counts read as words at their offsets, loops unrolled) kept here.

#include <cstddef>
#include <optional>

#include "records/claim_record.hpp"
#include "records/digit_sums.hpp"

namespace quorvelin {

// The total of every entry's day count when each is three digits; nothing otherwise.
inline std::optional<int> digit_day_total(const CaseMixEntry (&entries)[kCaseMixEntries]) {
  return digit_sums::total_of_three_digit_counts<kCaseMixEntries, sizeof(CaseMixEntry),
                                                 offsetof(CaseMixEntry, hha_hrg_no_of_days)>(
      reinterpret_cast<const char*>(entries));
}

// Every entry's payment to zero.
inline void zero_entry_payments(CaseMixEntry (&entries)[kCaseMixEntries]) {
#pragma GCC unroll 6
  for (CaseMixEntry& entry : entries) entry.hha_hrg_pay.zero();
}

}  // namespace quorvelin
