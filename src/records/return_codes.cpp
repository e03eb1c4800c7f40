/*
 * Holds the fixed table of return codes and answers lookups by code. A second table, built from
 * the first at compile time, maps a code's number to its row, so find_return_code reaches an entry
 * through two array reads instead of a search. The rows must stay in strictly ascending order, or
 * the build stops. Both tables are constants, so the pointer or span a caller receives stays valid
 * for the whole run.
 */
#include "records/return_codes.hpp"

#include <array>
#include <cstdint>

namespace quorvelin {
namespace {

constexpr PricingStatus kPriced = PricingStatus::kPriced;
constexpr PricingStatus kRejected = PricingStatus::kRejected;
constexpr std::string_view kUndefined = kUndefinedCodeText;

// The descriptions are the message table's, exactly; codes it lacks show the undefined text.
constexpr std::array<ReturnCode, 26> kReturnCodes = {{
    {"00", kPriced, "full episode, one case-mix entry, no outlier",
     "FINAL PAYMENT WHERE NO OUTLIER APPLIES."},
    {"01", kPriced, "full episode, one case-mix entry, with outlier",
     "FINAL PAYMENT WHERE OUTLIER APPLIES."},
    {"02", kPriced, "outlier withdrawn by the agency limit",
     "FINAL PAYMENT WHERE OUTLIER APPLIES, BUT IS NOT PAYABLE DUE TO LIMITATION."},
    {"03", kPriced, "initial payment, indicator 1 or 3: nothing paid now",
     "INITIAL PERCENTAGE PAYMENT, 0%."},
    {"04", kPriced, "initial payment, from date after the admission",
     "INITIAL PERCENTAGE PAYMENT, 50%."},
    {"05", kPriced, "initial payment, from date equal to the admission",
     "INITIAL PERCENTAGE PAYMENT, 60%."},
    {"06", kPriced, "fewer than 5 visits, paid per visit", "LUPA PAYMENT ONLY."},
    {"07", kPriced, "full episode, several case-mix entries, no outlier", kUndefined},
    {"08", kPriced, "full episode, several case-mix entries, with outlier", kUndefined},
    {"09", kPriced, "partial episode, one case-mix entry, no outlier", "FINAL PAYMENT, PEP."},
    {"10", kRejected, "bill type in neither list", "INVALID TOB ."},
    {"11", kPriced, "partial episode, one case-mix entry, with outlier",
     "FINAL PAYMENT, PEP WITH OUTLIER."},
    {"12", kPriced, "partial episode, several case-mix entries, no outlier", kUndefined},
    {"13", kPriced, "partial episode, several case-mix entries, with outlier", kUndefined},
    {"14", kPriced, "fewer than 5 visits, with the first-episode add-on",
     "LUPA PAYMENT, 1st EPISODE ADD-ON PAYMENT APPLIES."},
    {"15", kRejected, "partial episode of several entries without its days", kUndefined},
    {"16", kRejected, "case-mix days above 60", "INVALID HRG DAYS, GREATER THAN 60."},
    {"20", kRejected, "partial-episode indicator neither Y nor N", "INVALID PEP INDICATOR."},
    {"25", kRejected, "medical review indicator not valid", "INVALID MED REVIEW INDICATOR."},
    {"30", kRejected, "wage area not found for the through date", "INVALID MSA CODE ."},
    {"35", kRejected, "initial payment indicator not 0 to 3",
     "INVALID INITIAL PAYMENT INDICATOR ."},
    {"40", kRejected, "a date before 20001001, or the admission after the from date",
     "FROM DATE < OCT 1,2000 OR INVALID ."},
    {"70", kRejected, "no case-mix code, or one that cannot be priced",
     "INVALID OR NO HRG CODE PRESENT."},
    {"75", kRejected, "final claim of 5 or more visits without a case-mix code", kUndefined},
    {"80", kRejected, "revenue code not in the revenue table", "INVALID REVENUE CODE ."},
    {"85", kRejected, "final claim with a blank revenue code",
     "NO REVENUE CODE PRESENT ON 03x9 or ADJUSTMENT TOB."},
}};

// Reads both characters unchecked, so each row's code must be two digits: "16" gives 1 * 10 + 6 =
// 16, a place within the hundred that kPlaceByCode has.
constexpr int code_value(const ReturnCode& entry) {
  return (entry.code[0] - '0') * 10 + (entry.code[1] - '0');
}

// Position of each code from 00 to 99 in the table, -1 where it has none.
constexpr std::array<std::int8_t, 100> kPlaceByCode = [] {
  std::array<std::int8_t, 100> place{};
  // Position 0 is a real row, that of "00", so gaps need -1; left at zero, a code such as 17 would
  // be found as "00".
  place.fill(-1);
  // "20" is the eighteenth row, so place[20] becomes 17, while places 17 to 19 stay -1.
  for (std::size_t i = 0; i < kReturnCodes.size(); ++i)
    place[static_cast<std::size_t>(code_value(kReturnCodes[i]))] = static_cast<std::int8_t>(i);
  return place;
}();

constexpr bool ascending_and_unique() {
  // Equal neighbours fail as well as descending ones: a repeated code would leave the place table
  // pointing at its later row alone.
  for (std::size_t i = 1; i < kReturnCodes.size(); ++i)
    if (code_value(kReturnCodes[i - 1]) >= code_value(kReturnCodes[i])) return false;
  return true;
}
static_assert(ascending_and_unique());

}  // namespace

std::string_view pricing_status_name(PricingStatus status) {
  switch (status) {
    case PricingStatus::kPriced:
      return "priced";
    case PricingStatus::kRejected:
      return "rejected";
    case PricingStatus::kNotPriced:
      return "not_priced";
    case PricingStatus::kUnknown:
      // kUnknown, like a value outside the enumeration, leaves the switch and takes the final
      // return.
      break;
  }
  return "unknown";
}

std::span<const ReturnCode> return_codes() {
  return kReturnCodes;
}

const ReturnCode* find_return_code(const Unsigned<2>& rtc) {
  // This test has to come before the index is formed: two digits can only give 0 to 99, the exact
  // range of kPlaceByCode.
  if (!rtc.numeric()) return nullptr;
  const int place = kPlaceByCode[static_cast<std::size_t>(rtc.whole())];
  // "85" has place 25, the last row; "50" has -1 and gives nullptr, which return_code_status
  // reports as kUnknown.
  return place < 0 ? nullptr : &kReturnCodes[static_cast<std::size_t>(place)];
}

}  // namespace quorvelin
