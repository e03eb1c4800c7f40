#pragma once
// The claim in the layout of the calculators of earlier periods, and back.

#include "records/claim_record.hpp"
#include "records/older_claim_record.hpp"

namespace quorvelin {

// The head and tail of the claim as they are; each revenue line without its outlier units, its
// numbers with the last character forced to a plain digit.
OlderClaimRecord build_older_claim_record(const ClaimRecord& claim);

// The calculator's results back into the claim. The revenue lines are rebuilt from blanks, so
// the outlier units, which the older layout lacks, come back blank; bytes after the agency
// payment total are not touched.
void copy_back_older_claim_record(const OlderClaimRecord& older, ClaimRecord& claim);

}  // namespace quorvelin
