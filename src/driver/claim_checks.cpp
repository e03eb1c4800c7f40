/*
 * Turns away claims in a fixed order that matters: the clean-up of the visit counts changes the
 * claim and runs only once bill type and dates have passed, and the test for a missing case-mix
 * code reads its totals.
 */
#include "driver/claim_checks.hpp"

#include "driver/low_utilisation.hpp"
#include "records/revenue_lines.hpp"

namespace quorvelin {
namespace {

// The first day of service that episode pricing covers.
constexpr DateLiteral kEarliestDate("20001001");

bool dates_pass(const ClaimFacts& facts) {
  if (facts.from_date < kEarliestDate.key || facts.through_date < kEarliestDate.key ||
      facts.admit_date < kEarliestDate.key)
    return false;
  // The through date is not compared with the from date.
  return facts.admit_date <= facts.from_date;
}

}  // namespace

// The facts are dropped on return; the caller sees the return code and the cleaned counts in the
// claim.
bool check_claim(ClaimRecord& claim) {
  ClaimFacts facts = claim_facts(claim);
  return check_claim(claim, facts);
}

bool check_claim(ClaimRecord& claim, ClaimFacts& facts) {
  const bool initial = facts.kind == BillKind::kInitialPayment;
  const bool final_claim = facts.kind == BillKind::kFinalClaim;
  if (!initial && !final_claim) {
    claim.set_rtc("10");
    return false;
  }
  if (!dates_pass(facts)) {
    claim.set_rtc("40");
    return false;
  }
  facts.visits = clean_and_total_visits(claim);
  // A blank first entry also ends the weight lookup at once. A final claim may have one only with
  // low utilisation.
  const bool no_case_mix_code = claim.hha_hrg_data[0].hha_hrg_input_code.is_blank();
  if (final_claim && no_case_mix_code && !is_low_utilisation(*facts.visits)) {
    claim.set_rtc("75");
    return false;
  }
  if (initial && no_case_mix_code) {
    claim.set_rtc("70");
    return false;
  }
  if (final_claim && any_blank_revenue_code(claim.hha_revenue_data)) {
    claim.set_rtc("85");
    return false;
  }
  return true;
}

}  // namespace quorvelin
