#pragma once
// The checks of a claim's typed fields, one table for every front end: for each field its rule
// and when the rule applies, as the driver's and the calculator's steps read the field. A check
// names a problem in the clerk's words; it never changes a price or a return code, which stay
// exactly as the pricing made them.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "records/claim_record.hpp"

namespace quorvelin {

enum class FieldRule : unsigned char {
  kRequired,        // not blank
  kCalendarDate,    // CCYYMMDD of a day that exists (checked when not blank)
  kNotBefore2000,   // not before 20001001, the first date priced (checked when a date)
  kNotAfterFrom,    // an admission on or before the from date (checked when both are dates)
  kBillType,        // on one of the two bill-type lists (checked when not blank)
  kYesOrNo,         // "Y" or "N"
  kInitialPayment,  // "0" to "3"
  kFullLength,      // every character given (checked when not blank)
  kDigits,          // digits only (checked when not blank)
  kAtMostSixty,     // HRG days: not more than the 60 days of an episode
  kVisitDate,       // zeros or blanks (no visit), else a calendar date
};

enum class FieldWhen : unsigned char {
  kAlways,
  kFinalClaim,        // a final-claim type of bill
  kInitialPayment,    // an initial-payment type of bill
  kFinalFiveVisits,   // a final claim of 5 or more visits in all
  kFinalWithHrgCode,  // a final claim with an HRG code on entry 1
};

struct FieldCheck {
  std::string_view field;  // the claim field's data name, "hha_serv_thru_date"
  std::string_view label;  // the words the desk's labels use, "Through date"
  FieldRule rule;
  FieldWhen when;
  std::string_view return_code;  // the code the pricing sets for this fault, "" for none
  std::string_view (*value)(const ClaimRecord&);
};

// Every check, in the order of the claim screen's fields.
std::span<const FieldCheck> field_checks();

// The field a return code concerns ("hha_cbsa" for 30); empty for a code no field explains.
std::string_view field_of_return_code(std::string_view rtc);

// Room for one problem's words.
inline constexpr std::size_t kFieldProblemText = 96;

// The problem `check` finds in `typed` (the claim as typed, before pricing wrote into it),
// written into `text`; its length, 0 when there is none. `rtc` is the return code the pricing
// set: a problem that explains it says so ("HRG code is blank: return code 75").
std::size_t field_problem(const FieldCheck& check, const ClaimRecord& typed, std::string_view rtc,
                          std::span<char, kFieldProblemText> text);

// Calls `add(check, message)` with the first problem of each field of `typed`, in the order of
// the checks.
template <typename Add>
void for_each_field_problem(const ClaimRecord& typed, std::string_view rtc, Add&& add) {
  std::array<char, kFieldProblemText> text{};
  std::string_view last_field;
  for (const FieldCheck& check : field_checks()) {
    if (check.field == last_field) continue;
    const std::size_t n = field_problem(check, typed, rtc, text);
    if (n == 0) continue;
    last_field = check.field;
    add(check, std::string_view(text.data(), n));
  }
}

}  // namespace quorvelin
