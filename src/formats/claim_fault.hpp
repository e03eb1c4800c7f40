#pragma once
// How every format and front end names a claim it refuses, and the field at fault:
// "claim 3 (line 4), field hha_cbsa: \"101800\" is 6 characters, the field holds 5".

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvelin {

// What is wrong: the reason, and the claim field at fault (empty when none is). Read by the
// service as its error's text and field.
struct ClaimError {
  std::string error;
  std::string field;
};

// `line` 0: the claim has no line of its own (a claim of a JSON array).
std::string claim_fault(std::size_t claim, std::size_t line, const ClaimError& fault);

}  // namespace quorvelin
