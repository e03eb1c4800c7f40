#pragma once
// Recoding of a case-mix code of the five payment equations: when the claim's therapy visits
// call for another equation or another therapy level than billed, the code is rebuilt from the
// letters the claim carries for every equation.

#include "driver/recode_letter_tables.hpp"
#include "records/claim_facts.hpp"
#include "records/claim_record.hpp"

namespace quorvelin {

// Codes of the five payment equations begin with their number.
inline bool begins_with_equation(const Text<5>& code) {
  return code.chars[0] >= '1' && code.chars[0] <= '5';
}

// The driver's work codes for one case-mix entry.
struct CaseMixWork {
  Text<5> wk_hrg_search_code;  // looked up in the HRG table
  Text<5> wk_hrg_recode;       // being rebuilt
  Text<5> wk_hrg_input_code;   // as billed, read by the second pass
};

// Runs the two recoding passes for `entry`, whose billed code is in all three work codes.
// Afterwards the search code and the entry's output code hold the recoded code. May change
// `HHA-EPISODE-TIMING`, which the later entries of the claim then see. The therapy visits and
// the through date are the claim's `facts`.
void recode_case_mix_entry_by_passes(ClaimRecord& claim, CaseMixEntry& entry, CaseMixWork& work,
                                     const ClaimFacts& facts);

// Position 4 of a code by the therapy visits within the lower equations of a group (0 to 13
// visits) and within the upper ones (14 to 19); '\0' where the count lies outside the range.
constexpr char lower_therapy_level(long long t) {
  if (t <= 5) return 'K';
  if (t == 6) return 'L';
  if (t <= 9) return 'M';
  if (t == 10) return 'N';
  if (t <= 13) return 'P';
  return '\0';
}
constexpr char upper_therapy_level(long long t) {
  if (t == 14 || t == 15) return 'K';
  if (t == 16 || t == 17) return 'L';
  if (t == 18 || t == 19) return 'M';
  return '\0';
}

namespace recoding_detail {

// The therapy level of each count under 20 within its equation group, from the two rules above.
struct GroupTherapyLevels {
  char level[20];
};
constexpr GroupTherapyLevels group_therapy_levels() {
  GroupTherapyLevels levels{};
  for (int t = 0; t < 20; ++t)
    levels.level[t] = t < 14 ? lower_therapy_level(t) : upper_therapy_level(t);
  return levels;
}
inline constexpr GroupTherapyLevels kGroupTherapyLevels = group_therapy_levels();

}  // namespace recoding_detail

// The same; where the passes come to the code in one step, that step alone.
inline void recode_case_mix_entry(ClaimRecord& claim, CaseMixEntry& entry, CaseMixWork& work,
                                  const ClaimFacts& facts) {
  // Most entries go by an episode timing of '1' or '3'. Under 20 therapy visits the first pass
  // then takes the equation of the group for the visits, the letters of its pair and the level
  // of the visits, and its service step moves nothing, so the code is written here in one go;
  // there is no second pass. Other timings go through the passes.
  const char timing = claim.hha_episode_timing.chars[0];
  if (timing != '1' && timing != '3') {
    recode_case_mix_entry_by_passes(claim, entry, work, facts);
    return;
  }
  Text<5>& code = work.wk_hrg_recode;
  const long long therapy = facts.visits->therapy_visits;
  // From 20 visits on the pass by the timing leaves the code as it is.
  if (therapy < 20) {
    const int equation = (timing - '0') + (therapy >= 14 ? 1 : 0);
    code.chars[0] = static_cast<char>('0' + equation);
    if (const LetterPeriod* period = letter_period_for(facts.through_date)) {
      const EquationLetters& letters = period->equations[equation - 1];
      const unsigned first =
          static_cast<unsigned char>(claim.hha_severity_letters[2 * equation - 2].chars[0]) - 'A';
      const unsigned second =
          static_cast<unsigned char>(claim.hha_severity_letters[2 * equation - 1].chars[0]) - 'A';
      if (first < 26) code.chars[1] = letters.clinical[first];
      if (second < 26) code.chars[2] = letters.functional[second];
    }
    code.chars[3] = recoding_detail::kGroupTherapyLevels.level[therapy];
  }
  entry.hha_hrg_output_code = code;
  work.wk_hrg_search_code = code;
}

}  // namespace quorvelin
