#include "driver/claim_checks.hpp"

#include "calculator/visit_counts.hpp"
#include "driver/low_utilisation.hpp"
#include "records/dates.hpp"

namespace quorvelin {
namespace {

// The first day of service that episode pricing covers.
constexpr DateLiteral kEarliestDate("20001001");

bool dates_pass(const ClaimRecord& claim) {
  if (compare_date(claim.hha_serv_from_date, kEarliestDate) < 0 ||
      compare_date(claim.hha_serv_thru_date, kEarliestDate) < 0 ||
      compare_date(claim.hha_admit_date, kEarliestDate) < 0)
    return false;
  // The through date is not compared with the from date.
  return compare_date(claim.hha_admit_date, claim.hha_serv_from_date) <= 0;
}

}  // namespace

bool check_claim(ClaimRecord& claim) {
  return check_claim(claim, bill_kind(claim.hha_tob));
}

bool check_claim(ClaimRecord& claim, BillKind kind) {
  const bool initial = kind == BillKind::kInitialPayment;
  const bool final_claim = kind == BillKind::kFinalClaim;
  if (!initial && !final_claim) {
    claim.set_rtc("10");
    return false;
  }
  if (!dates_pass(claim)) {
    claim.set_rtc("40");
    return false;
  }
  clean_and_total_visits(claim);
  const bool no_case_mix_code = claim.hha_hrg_data[0].hha_hrg_input_code.is_blank();
  if (final_claim && no_case_mix_code && !is_low_utilisation(claim.hha_outputs.hha_total_visits)) {
    claim.set_rtc("75");
    return false;
  }
  if (initial && no_case_mix_code) {
    claim.set_rtc("70");
    return false;
  }
  if (final_claim) {
    // Every line of a final claim carries a revenue code.
    bool any_blank_code = false;
#pragma GCC unroll 6
    for (const RevenueLine& line : claim.hha_revenue_data)
      any_blank_code |= line.hha_revenue_code.is_blank();
    if (any_blank_code) {
      claim.set_rtc("85");
      return false;
    }
  }
  return true;
}

}  // namespace quorvelin
