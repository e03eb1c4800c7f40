#include "driver/case_mix_weight_lookup.hpp"

#include "driver/case_mix_recoding.hpp"
#include "driver/low_utilisation.hpp"
#include "driver/table_scan.hpp"
#include "records/dates.hpp"

namespace quorvelin {
namespace {

bool begins_with_no_equation(const Text<5>& code) {
  const char c = code.chars[0];
  return c == '0' || (c >= '6' && c <= '9');
}

enum class EntryEnd { kNext, kStop };

// What the lookup of one entry knows before it reads the table.
struct EntryLookup {
  CaseMixEntry& entry;
  const CaseMixWork& work;
  Text<5> key;  // the code as the table holds it
  const ClaimFacts& facts;
  bool initial;
  bool final_claim;
  char indicator;
};

bool review_indicator_known(char indicator) {
  return indicator == 'Y' || indicator == 'N';
}

// A code without a row effective for the claim, or with a weight that is not a number, would be
// paid with another claim's weight: it cannot be priced, as a code without rows.
EntryEnd cannot_be_priced(ClaimRecord& claim) {
  claim.set_rtc("70");
  return EntryEnd::kStop;
}

// The second-code rules, for a final claim's code of no payment equation: the row's second code
// and weight for few therapy visits, and no weight at all for a low-utilisation episode, which
// is paid per visit.
EntryEnd take_second_code(ClaimRecord& claim, const EntryLookup& e, const HrgTableEntry& row) {
  Text<5> output_code = row.tb_hrg_hrg;
  Unsigned<6, 4> weight = row.tb_hrg_wgts;
  const VisitCounts& visits = *e.facts.visits;
  if (visits.therapy_visits < 10 && e.indicator == 'N' && !(row.tb_hrg_hrg == row.tb_hrg_hrg2)) {
    output_code = row.tb_hrg_hrg2;
    weight = row.tb_hrg_wgts2;
  }
  if (is_low_utilisation(visits)) {
    output_code = row.tb_hrg_hrg;
    weight.zero();
  }
  weight.force_last_digit();
  if (!weight.numeric()) return cannot_be_priced(claim);
  e.entry.hha_hrg_output_code = output_code;
  e.entry.hha_hrg_wgts = weight;
  return EntryEnd::kNext;
}

// The last row of the code's run effective for the claim: by the from date for an initial
// payment, which keeps its code as billed, by the through date for a final claim. Every effective
// row stops a final claim of a review indicator other than 'Y' or 'N' alike.
template <typename Runs>
EntryEnd weigh_by_rows(ClaimRecord& claim, const HrgTable& table, const Runs& runs,
                       const EntryLookup& e) {
  if (!e.initial && !e.final_claim) return cannot_be_priced(claim);
  const DateKey date = e.initial ? e.facts.from_date : e.facts.through_date;
  const auto selected = runs.last_row_of_run(
      e.key, [date](const DatedFigureRow& candidate) { return candidate.effective <= date; });
  if (!selected.row) return cannot_be_priced(claim);
  if (e.final_claim && !review_indicator_known(e.indicator)) {
    claim.set_rtc("25");
    return EntryEnd::kStop;
  }
  if (e.final_claim && !begins_with_equation(e.key))
    return take_second_code(claim, e, table.entry(selected.entry));
  if (!selected.row->figure_numeric) return cannot_be_priced(claim);
  if (e.final_claim) e.entry.hha_hrg_output_code = e.work.wk_hrg_recode;
  e.entry.hha_hrg_wgts = selected.row->figure;
  return EntryEnd::kNext;
}

EntryEnd weigh_entry(ClaimRecord& claim, CaseMixEntry& entry, const HrgTable& table,
                     const CaseMixIndex* index, const ClaimFacts& facts) {
  const bool initial = facts.kind == BillKind::kInitialPayment;
  const bool final_claim = facts.kind == BillKind::kFinalClaim;
  const char indicator = entry.hha_med_review_indicator.chars[0];

  CaseMixWork work{entry.hha_hrg_input_code, entry.hha_hrg_input_code, entry.hha_hrg_input_code};
  entry.hha_hrg_output_code = entry.hha_hrg_input_code;

  const bool kept_as_billed = (indicator == 'Y' && claim.hha_episode_timing.chars[0] == '0') ||
                              (final_claim && is_low_utilisation(*facts.visits)) || initial;
  if (!kept_as_billed) {
    if (begins_with_no_equation(work.wk_hrg_search_code)) return cannot_be_priced(claim);
    recode_case_mix_entry(claim, entry, work, facts);
  }

  // Codes of the five equations are keyed without their fifth character.
  EntryLookup e{entry, work, work.wk_hrg_search_code, facts, initial, final_claim, indicator};
  if (begins_with_equation(e.key)) e.key.chars[4] = ' ';
  return select_from_runs<HrgRows>(
      table, index, [&](const auto& runs) { return weigh_by_rows(claim, table, runs, e); });
}

}  // namespace

void lookup_case_mix_weights(ClaimRecord& claim, const HrgTable& table, const ClaimFacts& facts,
                             const CaseMixIndex* index) {
  for (CaseMixEntry& entry : claim.hha_hrg_data) {
    if (entry.hha_hrg_input_code.is_blank()) return;
    if (weigh_entry(claim, entry, table, index, facts) == EntryEnd::kStop) return;
  }
}

}  // namespace quorvelin
