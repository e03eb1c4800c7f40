#include "driver/wage_index_lookup.hpp"

#include <cstring>

#include "driver/date_compare.hpp"
#include "driver/table_scan.hpp"
#include "records/bill_types.hpp"

namespace quorvelin {

namespace {

void lookup_cbsa_by_scan(ClaimRecord& claim, const CbsaTable& table, HoldCbsaRecord& hold) {
  const Text<8>& thru = claim.hha_serv_thru_date;
  const CbsaEntry* selected = nullptr;
  const bool found = scan_code_rows(
      table, [](const CbsaEntry& row) -> const Text<5>& { return row.cbsax_cbsa; }, claim.hha_cbsa,
      [&](const CbsaEntry& row) {
        if (same_year(thru, row.cbsax_eff_date) && compare_date(thru, row.cbsax_eff_date) >= 0)
          selected = &row;
        return ScanStep::kNext;
      });
  if (!found || selected == nullptr) {
    // Without a wage index of its year the claim would be paid without its labor share.
    claim.set_rtc("30");
    return;
  }
  Unsigned<6, 4> wage_index = selected->cbsax_wage_index;
  wage_index.force_last_digit();
  if (!wage_index.numeric()) {
    claim.set_rtc("30");
    return;
  }
  hold.hold_cbsa = selected->cbsax_cbsa;
  hold.hold_cbsa_effdate = selected->cbsax_eff_date;
  hold.hold_cbsa_wageind = wage_index;
}

// The same selection from the index. A date of the through date's year not after it has a key
// from the year's first key (the year's four characters followed by zero bytes) to the through
// date's key, so one unsigned compare of the distances tests both. The last such row of the run
// is the first from its end. The row's code is the claim's, byte for byte, and its date is the
// key's characters.
void lookup_cbsa_by_index(ClaimRecord& claim, HoldCbsaRecord& hold, const WageIndexIndex& index) {
  const DateKey through = date_order_key(claim.hha_serv_thru_date.chars);
  const DateKey year_start = through & ~DateKey{0xFFFFFFFF};
  const WageIndexRow* selected =
      index
          .last_row_of_run(claim.hha_cbsa,
                           [through, year_start](const WageIndexRow& row) {
                             return row.effective - year_start <= through - year_start;
                           })
          .row;
  if (selected == nullptr || !selected->wage_index_numeric) {
    claim.set_rtc("30");
    return;
  }
  hold.hold_cbsa = claim.hha_cbsa;
  date_of_order_key(selected->effective, hold.hold_cbsa_effdate.chars);
  hold.hold_cbsa_wageind = selected->wage_index;
}

}  // namespace

void lookup_cbsa_wage_index(ClaimRecord& claim, const CbsaTable& table, HoldCbsaRecord& hold,
                            const WageIndexIndex* index) {
  if (index != nullptr)
    lookup_cbsa_by_index(claim, hold, *index);
  else
    lookup_cbsa_by_scan(claim, table, hold);
}

void lookup_msa_wage_index(ClaimRecord& claim, const MsaTable& table, HoldMsaRecord& hold,
                           const CodeIndex<4>* index) {
  Text<4> msa;
  std::memcpy(msa.chars, claim.hha_cbsa.chars + 1, sizeof(msa.chars));
  const bool initial = is_initial_payment_bill(claim.hha_tob);
  const bool final_claim = is_final_claim_bill(claim.hha_tob);
  const auto copy = [&hold](const MsaEntry& row) {
    hold.hold_msa = row.tb_msa;
    hold.hold_msa_effdate = row.tb_effdate;
    hold.hold_msa_wageind = row.tb_wageind;
    hold.hold_msa_wageind.force_last_digit();
  };
  const bool found = scan_code_rows(
      table, [](const MsaEntry& row) -> const Text<4>& { return row.tb_msa; }, msa,
      [&](const MsaEntry& row) {
        if (initial && compare_date(claim.hha_serv_from_date, row.tb_effdate) >= 0) copy(row);
        if (final_claim && compare_date(claim.hha_serv_thru_date, row.tb_effdate) >= 0) copy(row);
        return ScanStep::kNext;
      },
      index);
  if (!found) claim.set_rtc("30");
}

}  // namespace quorvelin
