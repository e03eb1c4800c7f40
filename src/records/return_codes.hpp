#pragma once
// Every return code the system sets, with its one meaning and its message. The status of a
// claim, the message beside it, the README's table, the help texts and the service's list of
// codes all come from this table.

#include <span>
#include <string_view>

#include "records/field_types.hpp"

namespace quorvelin {

// What became of a claim. A return code says priced (a payment was made) or rejected; a claim
// whose calculator could not be called is not priced whatever its record holds; a code this
// table does not hold (an older-period module's own, or not two digits) is unknown.
enum class PricingStatus : unsigned char { kPriced, kRejected, kNotPriced, kUnknown };

// "priced", "rejected", "not_priced", "unknown": the word every output writes.
std::string_view pricing_status_name(PricingStatus status);

// The message of a code the message table has no text for.
inline constexpr std::string_view kUndefinedCodeText = "An undefined payment code was generated.";

struct ReturnCode {
  char code[3];           // two digits and a terminator
  PricingStatus status;   // kPriced or kRejected
  std::string_view when;  // when it is set, in a few words
  // The message table's description, or the undefined-code text for a code it lacks.
  std::string_view message;
};

// The codes in ascending order.
std::span<const ReturnCode> return_codes();

// The entry of `rtc`, or nullptr when it is not two digits or not a code of the table.
const ReturnCode* find_return_code(const Unsigned<2>& rtc);

// The status a return code gives a claim that its calculator priced (or the driver stopped).
inline PricingStatus return_code_status(const Unsigned<2>& rtc) {
  const ReturnCode* code = find_return_code(rtc);
  return code != nullptr ? code->status : PricingStatus::kUnknown;
}

}  // namespace quorvelin
