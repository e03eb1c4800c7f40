/*
 * Carries a claim into the older record before a calculator runs and its results back afterwards.
 * The head and tail cross as raw bytes, while the revenue lines go field by field because the two
 * line layouts differ. The two functions mirror each other, so a field added to one loop belongs
 * in the other as well.
 */
#include "driver/older_claim_layout.hpp"

#include <cstring>

namespace quorvelin {
namespace {

// Both directions find the tail by this offset, so it follows hha_outputs if the claim's layout
// shifts.
constexpr std::size_t kTailFrom = offsetof(ClaimRecord, hha_outputs);

}  // namespace

OlderClaimRecord build_older_claim_record(const ClaimRecord& claim) {
  OlderClaimRecord older;
  std::memcpy(older.claim_head, &claim, sizeof(older.claim_head));
  for (int n = 0; n < kRevenueLines; ++n) {
    const RevenueLine& line = claim.hha_revenue_data[n];
    OlderRevenueLine& wk = older.wk_revenue_data[n];
    wk.wk_revenue_code = line.hha_revenue_code;
    copy_digits(wk.wk_revenue_qty_cov_visits, line.hha_revenue_qty_cov_visits);
    copy_digits(wk.wk_revenue_earliest_date, line.hha_revenue_earliest_date);
    copy_digits(wk.wk_revenue_doll_rate, line.hha_revenue_doll_rate);
    copy_digits(wk.wk_revenue_cost, line.hha_revenue_cost);
    copy_digits(wk.wk_revenue_add_on_visit_amt, line.hha_revenue_add_on_visit_amt);
  }
  // The size of claim_tail decides how many bytes cross, here and on the way back.
  std::memcpy(older.claim_tail, reinterpret_cast<const char*>(&claim) + kTailFrom,
              sizeof(older.claim_tail));
  return older;
}

void copy_back_older_claim_record(const OlderClaimRecord& older, ClaimRecord& claim) {
  std::memcpy(&claim, older.claim_head, sizeof(older.claim_head));
  // This has to come before the loop, which fills only the fields the older line has and would
  // otherwise have its work wiped.
  std::memset(&claim.hha_revenue_data, ' ', sizeof(claim.hha_revenue_data));
  for (int n = 0; n < kRevenueLines; ++n) {
    const OlderRevenueLine& wk = older.wk_revenue_data[n];
    RevenueLine& line = claim.hha_revenue_data[n];
    line.hha_revenue_code = wk.wk_revenue_code;
    copy_digits(line.hha_revenue_qty_cov_visits, wk.wk_revenue_qty_cov_visits);
    copy_digits(line.hha_revenue_earliest_date, wk.wk_revenue_earliest_date);
    copy_digits(line.hha_revenue_doll_rate, wk.wk_revenue_doll_rate);
    copy_digits(line.hha_revenue_cost, wk.wk_revenue_cost);
    copy_digits(line.hha_revenue_add_on_visit_amt, wk.wk_revenue_add_on_visit_amt);
  }
  std::memcpy(reinterpret_cast<char*>(&claim) + kTailFrom, older.claim_tail,
              sizeof(older.claim_tail));
}

}  // namespace quorvelin
