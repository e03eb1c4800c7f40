#include "driver/recode_letter_tables.hpp"

#include <cstring>
#include <iterator>

#include "records/dates.hpp"

namespace quorvelin {
namespace {

// Reads a cell written as the rules read, "A-D / E-H / I-Z": three runs that cover 'A' to 'Z'
// in order. A cell that does not is a compile error.
consteval LetterLevels cell(const char* text) {
  char first[3] = {};
  char last[3] = {};
  int run = 0;
  const char* p = text;
  while (*p != '\0') {
    if (run > 2) throw "more than three runs";
    first[run] = *p++;
    last[run] = first[run];
    if (*p == '-') {
      ++p;
      last[run] = *p++;
    }
    if (*p == ' ') {
      if (p[1] != '/' || p[2] != ' ') throw "runs are separated by \" / \"";
      p += 3;
    }
    ++run;
  }
  if (run != 3 || first[0] != 'A' || last[2] != 'Z') throw "the runs must cover A to Z";
  if (first[1] != last[0] + 1 || first[2] != last[1] + 1) throw "the runs must follow each other";
  if (last[0] < first[0] || last[1] < first[1] || last[2] < first[2]) throw "a run runs backwards";
  return {last[0], last[1]};
}

consteval void spell_levels(const LetterLevels& levels, const char names[3], char (&to)[26]) {
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    to[letter - 'A'] = letter <= levels.level1_last   ? names[0]
                       : letter <= levels.level2_last ? names[1]
                                                      : names[2];
}

consteval EquationLetters eq(const char* position2, const char* position3) {
  EquationLetters letters{};
  spell_levels(cell(position2), "ABC", letters.clinical);
  spell_levels(cell(position3), "FGH", letters.functional);
  return letters;
}

// One table a period, equations 1 to 5; pair k serves equation k, equation 5 takes pair 2 or 4.
constexpr LetterPeriod kLetterPeriods[] = {
    {DateLiteral("20150101").key,
     {eq("A-D / E-H / I-Z", "A-E / F / G-Z"), eq("A-F / G-N / O-Z", "A-F / G / H-Z"),
      eq("A-B / C-E / F-Z", "A-H / I / J-Z"), eq("A-H / I-P / Q-Z", "A-G / H / I-Z"),
      eq("A-G / H-N / O-Z", "A-F / G / H-Z")}},
    {DateLiteral("20160101").key,
     {eq("A-B / C-D / E-Z", "A-O / P / Q-Z"), eq("A-B / C-H / I-Z", "A-D / E-N / O-Z"),
      eq("A / B / C-Z", "A-J / K / L-Z"), eq("A-F / G-M / N-Z", "A / B-H / I-Z"),
      eq("A-D / E-Q / R-Z", "A-C / D-F / G-Z")}},
    {DateLiteral("20170101").key,
     {eq("A-B / C-D / E-Z", "A-O / P / Q-Z"), eq("A-B / C-H / I-Z", "A-G / H-N / O-Z"),
      eq("A / B / C-Z", "A-G / H-K / L-Z"), eq("A-D / E-M / N-Z", "A / B-H / I-Z"),
      eq("A-D / E-Q / R-Z", "A-C / D-G / H-Z")}},
    {DateLiteral("20180101").key,
     {eq("A-B / C-D / E-Z", "A-N / O / P-Z"), eq("A-B / C-H / I-Z", "A-G / H-N / O-Z"),
      eq("A-B / C / D-Z", "A-G / H-K / L-Z"), eq("A-B / C-J / K-Z", "A-B / C-J / K-Z"),
      eq("A-D / E-Q / R-Z", "A-C / D-G / H-Z")}},
};

constexpr bool periods_in_date_order() {
  for (std::size_t n = 1; n < std::size(kLetterPeriods); ++n)
    if (!(kLetterPeriods[n - 1].through_before < kLetterPeriods[n].through_before)) return false;
  return true;
}
static_assert(periods_in_date_order());

}  // namespace

const LetterPeriod* letter_period_for(DateKey through) {
  // The periods follow one another; claims are mostly of the latest, so the search starts
  // there: the period of a date is the first whose end is after it.
  constexpr std::size_t kPeriods = std::size(kLetterPeriods);
  if (through >= kLetterPeriods[kPeriods - 1].through_before) return nullptr;
  std::size_t n = kPeriods - 1;
  while (n > 0 && through < kLetterPeriods[n - 1].through_before) --n;
  return &kLetterPeriods[n];
}

}  // namespace quorvelin
