#include "driver/wage_index_lookup.hpp"

#include <cstring>

#include "driver/table_scan.hpp"
#include "records/dates.hpp"

namespace quorvelin {
namespace {

// The area's row effective in the through date's year and not after it; without one the claim
// would be paid without its labor share.
template <typename Runs>
void select_cbsa_wage_index(ClaimRecord& claim, HoldCbsaRecord& hold, DateKey through,
                            const Runs& runs) {
  const auto selected = runs.last_row_of_run(claim.hha_cbsa, [through](const DatedFigureRow& row) {
    return in_year_up_to(row.effective, through);
  });
  if (!selected.row || !selected.row->figure_numeric) {
    claim.set_rtc("30");
    return;
  }
  // The row's code is the claim's, byte for byte.
  hold.hold_cbsa = claim.hha_cbsa;
  date_of_order_key(selected.row->effective, hold.hold_cbsa_effdate);
  hold.hold_cbsa_wageind = selected.row->figure;
}

// The older areas' row effective by the from date (initial payments) or the through date
// (final claims).
template <typename Runs>
void select_msa_wage_index(ClaimRecord& claim, HoldMsaRecord& hold, const ClaimFacts& facts,
                           const Runs& runs) {
  Text<4> msa;
  std::memcpy(msa.chars, claim.hha_cbsa.chars + 1, sizeof(msa.chars));
  const bool dated = facts.kind != BillKind::kNeither;
  const DateKey date =
      facts.kind == BillKind::kInitialPayment ? facts.from_date : facts.through_date;
  const auto selected = runs.last_row_of_run(
      msa, [dated, date](const DatedFigureRow& row) { return dated && row.effective <= date; });
  if (!selected.run) {
    claim.set_rtc("30");
    return;
  }
  if (!selected.row) return;
  hold.hold_msa = msa;
  date_of_order_key(selected.row->effective, hold.hold_msa_effdate);
  hold.hold_msa_wageind = selected.row->figure;
}

}  // namespace

void lookup_cbsa_wage_index(ClaimRecord& claim, const CbsaTable& table, HoldCbsaRecord& hold,
                            const ClaimFacts& facts, const WageIndexIndex* index) {
  select_from_runs<CbsaRows>(table, index, [&](const auto& runs) {
    select_cbsa_wage_index(claim, hold, facts.through_date, runs);
  });
}

void lookup_msa_wage_index(ClaimRecord& claim, const MsaTable& table, HoldMsaRecord& hold,
                           const ClaimFacts& facts, const MsaIndex* index) {
  select_from_runs<MsaRows>(
      table, index, [&](const auto& runs) { select_msa_wage_index(claim, hold, facts, runs); });
}

}  // namespace quorvelin
