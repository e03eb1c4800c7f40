#pragma once
// The letter tables of the case-mix recoding: for each period and each payment equation, which
// letters of the claim's pair map to the three clinical levels (second character 'A', 'B', 'C')
// and the three functional levels (third character 'F', 'G', 'H').

#include <array>
#include <cstdint>

#include "records/dates.hpp"

namespace quorvelin {

// Letters 'A' to `level1_last` give the first level, the letters after it up to `level2_last`
// the second, the rest up to 'Z' the third.
struct LetterLevels {
  char level1_last;
  char level2_last;
};

// The level of each capital letter, 'A' first, for position 2 and position 3 of the code of one
// equation.
struct EquationLetters {
  char clinical[26];    // 'A', 'B' or 'C'
  char functional[26];  // 'F', 'G' or 'H'
};

struct LetterPeriod {
  DateKey through_before;  // the period ends before this through date
  std::array<EquationLetters, 5> equations;
};

// The letter table of the through date's period, or nullptr from 20180101 on, where the
// letters are left as billed.
const LetterPeriod* letter_period_for(DateKey through_date);

}  // namespace quorvelin
