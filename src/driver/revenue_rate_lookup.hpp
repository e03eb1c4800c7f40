#pragma once
// The per-visit and per-unit rates of each revenue line of a final claim.

#include "driver/lookup_index.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Lines 1 to 6 in order. The row is the last of the code's run effective by the through date;
// the column follows the rural test of the area and whether quality data was submitted. "80"
// ends the lookup when a code has no row, no row effective by the through date, or a selected
// rate that is not nine digits; the lines before keep their rates.
// `index`, when given, is the index of `table`.
void lookup_revenue_rates(ClaimRecord& claim, const RevTable& table, RevDollRateUnits& units,
                          const ClaimFacts& facts, const RevenueRateIndex* index = nullptr);

}  // namespace quorvelin
