#include "driver/case_mix_weight_lookup.hpp"

#include "driver/case_mix_recoding.hpp"
#include "driver/date_compare.hpp"
#include "driver/table_scan.hpp"
#include "records/bill_types.hpp"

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
  if (claim.hha_outputs.hha_total_visits.whole() < 5) {
    s.output_code = row.tb_hrg_hrg;
    s.weight.zero();
  }
}

EntryEnd weigh_entry(ClaimRecord& claim, CaseMixEntry& entry, const HrgTable& table,
                     const CaseMixIndex* index) {
  const bool initial = is_initial_payment_bill(claim.hha_tob);
  const bool final_claim = is_final_claim_bill(claim.hha_tob);
  const char indicator = entry.hha_med_review_indicator.chars[0];

  CaseMixWork work{entry.hha_hrg_input_code, entry.hha_hrg_input_code, entry.hha_hrg_input_code};
  entry.hha_hrg_output_code = entry.hha_hrg_input_code;

  const bool kept_as_billed = (indicator == 'Y' && claim.hha_episode_timing.chars[0] == '0') ||
                              (final_claim && claim.hha_outputs.hha_total_visits.whole() < 5) ||
                              initial;
  if (!kept_as_billed) {
    if (begins_with_no_equation(work.wk_hrg_search_code)) {
      claim.set_rtc("70");
      return EntryEnd::kStop;
    }
    recode_case_mix_entry(claim, entry, work);
  }

  // Codes of the five equations are keyed without their fifth character.
  Text<5> key = work.wk_hrg_search_code;
  if (begins_with_equation(key)) key.chars[4] = ' ';

  Selection selection;
  bool bad_indicator = false;
  const auto select = [&](const HrgTableEntry& row, const Unsigned<6, 4>& weight) {
    if (initial) {
      selection = {true, entry.hha_hrg_output_code, weight};
      return ScanStep::kNext;
    }
    if (indicator != 'Y' && indicator != 'N') {
      bad_indicator = true;
      return ScanStep::kStop;
    }
    selection.selected = true;
    if (begins_with_equation(key)) {
      selection.output_code = work.wk_hrg_recode;
      selection.weight = weight;
    } else {
      second_code_rules(claim, indicator, row, selection);
    }
    return ScanStep::kNext;
  };
  bool found;
  if (index != nullptr) {
    // The last row effective for the claim is the first such row from the run's end. Every row
    // stops a claim of a review indicator other than 'Y' or 'N' alike, so it stops at this one.
    const std::span<const CaseMixRow> run = index->run_of(key);
    found = !run.empty();
    if (initial || final_claim) {
      const DateKey date =
          date_order_key(initial ? claim.hha_serv_from_date.chars : claim.hha_serv_thru_date.chars);
      for (std::size_t k = run.size(); k-- > 0;) {
        if (run[k].effective <= date) {
          select(table.entry(index->entry_of(run[k])), run[k].weight);
          break;
        }
      }
    }
  } else {
    found = scan_code_rows(
        table, [](const HrgTableEntry& row) -> const Text<5>& { return row.tb_hrg_hrg; }, key,
        [&](const HrgTableEntry& row) {
          const Text<8>& date = initial ? claim.hha_serv_from_date : claim.hha_serv_thru_date;
          if ((initial || final_claim) && compare_date(date, row.tb_hrg_effdate) >= 0)
            return select(row, row.tb_hrg_wgts);
          return ScanStep::kNext;
        });
  }
  if (bad_indicator) {
    claim.set_rtc("25");
    return EntryEnd::kStop;
  }
  selection.weight.force_last_digit();
  // A code without a row effective for the claim, or with a weight that is not a number, would
  // be paid with another claim's weight: it cannot be priced, as a code without rows.
  if (!found || !selection.selected || !selection.weight.numeric()) {
    claim.set_rtc("70");
    return EntryEnd::kStop;
  }
  entry.hha_hrg_output_code = selection.output_code;
  entry.hha_hrg_wgts = selection.weight;
  return EntryEnd::kNext;
}

}  // namespace

void lookup_case_mix_weights(ClaimRecord& claim, const HrgTable& table, const CaseMixIndex* index) {
  for (CaseMixEntry& entry : claim.hha_hrg_data) {
    if (entry.hha_hrg_input_code.is_blank()) return;
    if (weigh_entry(claim, entry, table, index) == EntryEnd::kStop) return;
  }
}

}  // namespace quorvelin
