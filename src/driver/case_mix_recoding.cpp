#include "driver/case_mix_recoding.hpp"

#include "driver/recode_letter_tables.hpp"

namespace quorvelin {
namespace {

// The positions of a code, counted from 1 as the rules count them.
constexpr int kEquation = 0;
constexpr int kClinical = 1;
constexpr int kFunctional = 2;
constexpr int kTherapy = 3;

struct Recoding {
  ClaimRecord& claim;
  Text<5>& code;  // WK-HRG-RECODE
  long long therapy_visits;
  // The through date does not change while an entry is recoded: its period is found once.
  const LetterPeriod* period;

  char& at(int position) { return code.chars[position]; }
  void set_timing(char timing) { claim.hha_episode_timing.chars[0] = timing; }

  // The place of a capital letter from 'A', 26 or more for any other character.
  static unsigned capital(char letter) {
    return static_cast<unsigned>(static_cast<unsigned char>(letter)) - 'A';
  }

  // Positions 2 and 3 from the letters of `pair` by the table of `equation`.
  void letter_step(int equation, int pair) {
    if (period == nullptr) return;
    const EquationLetters& letters = period->equations[equation - 1];
    const unsigned first = capital(claim.hha_severity_letters[2 * pair - 2].chars[0]);
    const unsigned second = capital(claim.hha_severity_letters[2 * pair - 1].chars[0]);
    if (first < 26) at(kClinical) = letters.clinical[first];
    if (second < 26) at(kFunctional) = letters.functional[second];
  }

  void five_step(int pair) {
    letter_step(5, pair);
    const long long t = therapy_visits;
    char level = lower_therapy_level(t);
    if (level == '\0') level = upper_therapy_level(t);
    at(kTherapy) = level == '\0' ? 'K' : level;
  }

  // After a service step: the equation moves to the other one of its group when the visits
  // belong there (the second pass rebuilds positions 2 to 4), or to equation 5 from 20 visits
  // on, with the pair of its group.
  void move_equation(bool to_other_of_group, char other) {
    char& equation = at(kEquation);
    const bool first_group = equation == '1' || equation == '2';
    if (to_other_of_group) {
      equation = other;
      set_timing(first_group ? '1' : '3');
    } else if (therapy_visits >= 20) {
      equation = '5';
      five_step(first_group ? 2 : 4);
    }
  }

  void lower_service_step() {
    const long long t = therapy_visits;
    if (const char level = lower_therapy_level(t)) at(kTherapy) = level;
    move_equation(t >= 14 && t <= 19, static_cast<char>(at(kEquation) + 1));
  }

  void upper_service_step() {
    const long long t = therapy_visits;
    if (const char level = upper_therapy_level(t)) at(kTherapy) = level;
    move_equation(t < 14, static_cast<char>(at(kEquation) - 1));
  }

  void service_step() {
    const char equation = at(kEquation);
    if (equation == '1' || equation == '3')
      lower_service_step();
    else if (equation == '2' || equation == '4')
      upper_service_step();
  }

  void equation_step(int k) {
    at(kEquation) = static_cast<char>('0' + k);
    letter_step(k, k);
    service_step();
  }

  // Equations 1 and 2 (first group) or 3 and 4 (second group) by the therapy visits; 20 or
  // more visits leave the code for the service steps of equation 5.
  void group_recode(int lower_equation) {
    if (therapy_visits < 14)
      equation_step(lower_equation);
    else if (therapy_visits <= 19)
      equation_step(lower_equation + 1);
  }

  void recode_by_timing() {
    const char timing = claim.hha_episode_timing.chars[0];
    if (timing == '1')
      group_recode(1);
    else if (timing == '3')
      group_recode(3);
  }

  void recode_by_digit() {
    const char digit = claim.hha_recode_digit.digits[0];
    if (digit == '1')
      group_recode(1);
    else if (digit == '2')
      group_recode(3);
  }
};

// Returns whether the pass went by the episode timing.
bool run_pass(Recoding& recoding, CaseMixEntry& entry, CaseMixWork& work, bool second_pass) {
  const char timing = recoding.claim.hha_episode_timing.chars[0];
  const bool recode_is_five = work.wk_hrg_recode.chars[0] == '5';
  const bool by_digit = second_pass ? recode_is_five && work.wk_hrg_input_code.chars[0] != '5'
                                    : recode_is_five && recoding.therapy_visits < 20;
  const bool by_timing = timing == '1' || timing == '3';
  if (by_timing)
    recoding.recode_by_timing();
  else if (by_digit)
    recoding.recode_by_digit();
  else if (begins_with_equation(work.wk_hrg_search_code))
    recoding.service_step();
  entry.hha_hrg_output_code = work.wk_hrg_recode;
  work.wk_hrg_search_code = work.wk_hrg_recode;
  return by_timing;
}

}  // namespace

void recode_case_mix_entry_by_passes(ClaimRecord& claim, CaseMixEntry& entry, CaseMixWork& work,
                                     const ClaimFacts& facts) {
  Recoding recoding{claim, work.wk_hrg_recode, facts.visits->therapy_visits,
                    letter_period_for(facts.through_date)};
  // A pass by the timing sets the equation its group takes for the therapy visits, so its
  // service step neither moves the equation nor changes the timing: the second pass would go
  // by the same timing to the same equation and write the same code again.
  if (run_pass(recoding, entry, work, false)) return;
  run_pass(recoding, entry, work, true);
}

}  // namespace quorvelin
