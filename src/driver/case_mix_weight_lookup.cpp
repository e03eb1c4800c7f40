#include "driver/case_mix_weight_lookup.hpp"

#include "driver/case_mix_recoding.hpp"
#include "driver/date_compare.hpp"
#include "driver/table_scan.hpp"
#include "driver/visit_counts.hpp"

namespace quorvelin {
namespace {

bool begins_with_equation(const Text<5>& code) {
  return code.chars[0] >= '1' && code.chars[0] <= '5';
}

bool begins_with_no_equation(const Text<5>& code) {
  const char c = code.chars[0];
  return c == '0' || (c >= '6' && c <= '9');
}

// What the rows of the code select for the entry; written to the claim only when it can be
// priced.
struct Selection {
  bool selected = false;
  Text<5> output_code;
  Unsigned<6, 4> weight;
};

enum class EntryEnd { kNext, kStop };

// The second-code rules, for codes of no payment equation.
void second_code_rules(const ClaimRecord& claim, char indicator, const HrgTableEntry& row,
                       Selection& s) {
  const long long therapy = claim.hha_outputs.hha_therapy_visits.whole();
  s.output_code = row.tb_hrg_hrg;
  s.weight = row.tb_hrg_wgts;
  if (therapy < 10 && indicator == 'N' && !(row.tb_hrg_hrg == row.tb_hrg_hrg2)) {
    s.output_code = row.tb_hrg_hrg2;
    s.weight = row.tb_hrg_wgts2;
  }
  // Fewer than 5 visits are paid per visit: the group carries no weight on purpose.
  if (fewer_than_five_visits(claim.hha_outputs.hha_total_visits)) {
    s.output_code = row.tb_hrg_hrg;
    s.weight.zero();
  }
}

// What the lookup of one entry knows before it reads the table.
struct EntryLookup {
  CaseMixEntry& entry;
  const CaseMixWork& work;
  Text<5> key;  // the code as the table holds it
  bool initial;
  bool final_claim;
  char indicator;
};

bool review_indicator_known(char indicator) {
  return indicator == 'Y' || indicator == 'N';
}

EntryEnd cannot_be_priced(ClaimRecord& claim) {
  claim.set_rtc("70");
  return EntryEnd::kStop;
}

// Writes what the rows selected, or stops the lookup. A code without a row effective for the
// claim, or with a weight that is not a number, would be paid with another claim's weight: it
// cannot be priced, as a code without rows.
EntryEnd take_selection(ClaimRecord& claim, CaseMixEntry& entry, bool found, Selection& selection,
                        bool bad_indicator) {
  if (bad_indicator) {
    claim.set_rtc("25");
    return EntryEnd::kStop;
  }
  selection.weight.force_last_digit();
  if (!found || !selection.selected || !selection.weight.numeric()) return cannot_be_priced(claim);
  entry.hha_hrg_output_code = selection.output_code;
  entry.hha_hrg_wgts = selection.weight;
  return EntryEnd::kNext;
}

EntryEnd weigh_by_scan(ClaimRecord& claim, const HrgTable& table, const EntryLookup& e) {
  Selection selection;
  bool bad_indicator = false;
  const bool found = scan_code_rows(
      table, [](const HrgTableEntry& row) -> const Text<5>& { return row.tb_hrg_hrg; }, e.key,
      [&](const HrgTableEntry& row) {
        if (e.initial && compare_date(claim.hha_serv_from_date, row.tb_hrg_effdate) >= 0) {
          selection = {true, e.entry.hha_hrg_output_code, row.tb_hrg_wgts};
        } else if (e.final_claim &&
                   compare_date(claim.hha_serv_thru_date, row.tb_hrg_effdate) >= 0) {
          if (!review_indicator_known(e.indicator)) {
            bad_indicator = true;
            return ScanStep::kStop;
          }
          selection.selected = true;
          if (begins_with_equation(e.key)) {
            selection.output_code = e.work.wk_hrg_recode;
            selection.weight = row.tb_hrg_wgts;
          } else {
            second_code_rules(claim, e.indicator, row, selection);
          }
        }
        return ScanStep::kNext;
      });
  return take_selection(claim, e.entry, found, selection, bad_indicator);
}

// The same selection from the index. Only the last row effective for the claim counts, which
// is the first such row from the run's end; every effective row stops a final claim of a review
// indicator other than 'Y' or 'N' alike. The first weight of the row was forced and tested when
// the index was built; the initial payment keeps its code as billed.
EntryEnd weigh_by_index(ClaimRecord& claim, const HrgTable& table, const CaseMixIndex& index,
                        const EntryLookup& e) {
  CaseMixIndex::Selected selected{nullptr, 0};
  if (e.initial || e.final_claim) {
    const DateKey date =
        date_order_key(e.initial ? claim.hha_serv_from_date.chars : claim.hha_serv_thru_date.chars);
    selected = index.last_row_of_run(
        e.key, [date](const CaseMixRow& candidate) { return candidate.effective <= date; });
  }
  const CaseMixRow* row = selected.row;
  if (row == nullptr) return cannot_be_priced(claim);
  if (e.initial || begins_with_equation(e.key)) {
    if (!e.initial && !review_indicator_known(e.indicator)) {
      claim.set_rtc("25");
      return EntryEnd::kStop;
    }
    if (!row->weight_numeric) return cannot_be_priced(claim);
    if (!e.initial) e.entry.hha_hrg_output_code = e.work.wk_hrg_recode;
    e.entry.hha_hrg_wgts = row->weight;
    return EntryEnd::kNext;
  }
  Selection selection{true, {}, {}};
  const bool bad_indicator = !review_indicator_known(e.indicator);
  if (!bad_indicator) second_code_rules(claim, e.indicator, table.entry(selected.entry), selection);
  return take_selection(claim, e.entry, true, selection, bad_indicator);
}

EntryEnd weigh_entry(ClaimRecord& claim, CaseMixEntry& entry, const HrgTable& table,
                     const CaseMixIndex* index, BillKind kind) {
  const bool initial = kind == BillKind::kInitialPayment;
  const bool final_claim = kind == BillKind::kFinalClaim;
  const char indicator = entry.hha_med_review_indicator.chars[0];

  CaseMixWork work{entry.hha_hrg_input_code, entry.hha_hrg_input_code, entry.hha_hrg_input_code};
  entry.hha_hrg_output_code = entry.hha_hrg_input_code;

  const bool kept_as_billed =
      (indicator == 'Y' && claim.hha_episode_timing.chars[0] == '0') ||
      (final_claim && fewer_than_five_visits(claim.hha_outputs.hha_total_visits)) || initial;
  if (!kept_as_billed) {
    if (begins_with_no_equation(work.wk_hrg_search_code)) return cannot_be_priced(claim);
    recode_case_mix_entry(claim, entry, work);
  }

  // Codes of the five equations are keyed without their fifth character.
  EntryLookup e{entry, work, work.wk_hrg_search_code, initial, final_claim, indicator};
  if (begins_with_equation(e.key)) e.key.chars[4] = ' ';
  return index != nullptr ? weigh_by_index(claim, table, *index, e)
                          : weigh_by_scan(claim, table, e);
}

}  // namespace

void lookup_case_mix_weights(ClaimRecord& claim, const HrgTable& table, const CaseMixIndex* index,
                             BillKind kind) {
  for (CaseMixEntry& entry : claim.hha_hrg_data) {
    if (entry.hha_hrg_input_code.is_blank()) return;
    if (weigh_entry(claim, entry, table, index, kind) == EntryEnd::kStop) return;
  }
}

void lookup_case_mix_weights(ClaimRecord& claim, const HrgTable& table, const CaseMixIndex* index) {
  lookup_case_mix_weights(claim, table, index, bill_kind(claim.hha_tob));
}

}  // namespace quorvelin
