#pragma once
// The visit counts of a claim's revenue lines, cleaned and totalled. The driver does it before
// its checks and the calculator again on its own claim, so both read the same counts.

#include "records/claim_record.hpp"

namespace quorvelin {

// Counts that are not all digits become zero (covered visits and outlier units), then the
// therapy visits (the first three lines: physical, occupational and speech therapy) and the
// total visits of all lines go to the output fields.
void clean_and_total_visits(ClaimRecord& claim);

}  // namespace quorvelin
