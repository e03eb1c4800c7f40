#pragma once
// The payment calculator of the 2017 period.

#include "calculator/period_rules.hpp"
#include "calculator/pricing_trace.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Edits and prices the claim by `rules`, with the facts the driver worked out of it; every
// result comes back in the claim record. When `trace` is given it receives the intermediate
// amounts of this pricing.
void HHCAL170(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage_index,
              const RevDollRateUnits& rate_units, const PeriodRules& rules, const ClaimFacts& facts,
              PricingTrace* trace);

// The same for a claim that did not come through the driver: the facts of its fields as they
// stand, its visit counts cleaned by final-claim pricing.
void HHCAL170(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage_index,
              const RevDollRateUnits& rate_units, const PeriodRules& rules,
              PricingTrace* trace = nullptr);

}  // namespace quorvelin
