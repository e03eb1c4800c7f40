#pragma once
// The rows `quorvelin compare` writes: the claim's identity, then each side's case-mix group of
// entry 1, return code, status and total payment, then the difference; with `full`, both sides'
// whole priced claims after them.

#include <cstddef>
#include <string>

#include "batch/claim_pipeline.hpp"
#include "formats/priced_claim.hpp"

namespace quorvelin {

// A claim priced on both sides.
struct ComparedClaim {
  const PricingResult& current;
  const PricingResult& proposed;
  const ComparedEntry& entry;
  bool digits = false;  // the whole priced claims' numbers as the record's digit strings
};

// `to` is CSV or JSON Lines.
std::string compare_header(ClaimFormat to, bool full);
void append_compare_row(std::string& out, ClaimFormat to, const ComparedClaim& claim, bool full);

}  // namespace quorvelin
