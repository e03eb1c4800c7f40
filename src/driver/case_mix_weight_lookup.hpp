#pragma once
// The weight of each case-mix entry of the claim, after recoding the billed code where the
// therapy visits call for it.

#include "driver/lookup_index.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Entries 1 to 6 in order, up to the first blank code. "70" for a code that cannot be priced
// (a recodable code of no equation, no row, no row effective for the claim's date, or a weight
// that is not six digits); "25" for a final claim whose review indicator is neither 'Y' nor
// 'N'. Either ends the lookup: later entries are not touched.
// `facts` are the claim's, its visits cleaned by the driver's checks; `index`, when given, is
// the index of `table`.
void lookup_case_mix_weights(ClaimRecord& claim, const HrgTable& table, const ClaimFacts& facts,
                             const CaseMixIndex* index = nullptr);

}  // namespace quorvelin
