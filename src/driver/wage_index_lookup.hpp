#pragma once
// The wage index of the claim's area for its through date: CBSA areas from 2006 on, the older
// MSA areas before.

#include "driver/lookup_index.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Area `HHA-CBSA` in the CBSA table. The row copied to `hold` is the last of the area's run whose
// effective date lies in the through date's year and not after it. "30" when the area has no
// row, when no row qualifies, or when the selected wage index is not six digits; `hold` is then
// left as the driver reset it.
// `index`, when given, is the index of `table`.
void lookup_cbsa_wage_index(ClaimRecord& claim, const CbsaTable& table, HoldCbsaRecord& hold,
                            const ClaimFacts& facts, const WageIndexIndex* index = nullptr);

// Positions 2 to 5 of `HHA-CBSA` in the MSA table. "30" when the area has no row; otherwise the
// last row effective by the from date (initial payments) or the through date (final claims) is
// copied, and nothing is copied when none is.
void lookup_msa_wage_index(ClaimRecord& claim, const MsaTable& table, HoldMsaRecord& hold,
                           const ClaimFacts& facts, const MsaIndex* index = nullptr);

}  // namespace quorvelin
