/*
 * Decides whether an area code is rural, by its "999" prefix or by a table of flags built at
 * compile time from the listed codes. The list is the one place to edit: the flags follow from it,
 * and a code of another shape stops the build.
 */
#include "records/rural_areas.hpp"

#include <array>
#include <cstring>

namespace quorvelin {
namespace {

constexpr std::array<std::string_view, 50> kRuralAreaCodes = {
    "50001", "50002", "50005", "50007", "50025", "50028", "50031", "50035", "50036", "50037",
    "50041", "50045", "50047", "50048", "50050", "50056", "50057", "50066", "50068", "50071",
    "50073", "50080", "50084", "50087", "50089", "50090", "50091", "50103", "50104", "50111",
    "50115", "50117", "50118", "50120", "50121", "50139", "50146", "50147", "50149", "50151",
    "50164", "50165", "50168", "50169", "50173", "50174", "50177", "50180", "50182", "50183"};

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Every listed code is "50" and three digits, so the three digits pick one place of a table of
// a thousand.
constexpr bool all_fifty_and_three_digits() {
  for (std::string_view code : kRuralAreaCodes)
    if (code.size() != 5 || code[0] != '5' || code[1] != '0' || !is_digit(code[2]) ||
        !is_digit(code[3]) || !is_digit(code[4]))
      return false;
  return true;
}
static_assert(all_fifty_and_three_digits());

constexpr int three_digits(const char* c) {
  return (c[0] - '0') * 100 + (c[1] - '0') * 10 + (c[2] - '0');
}

// Places start false and each listed code sets its own: "50183" skips two characters and sets
// place 183.
constexpr std::array<bool, 1000> listed_after_fifty() {
  std::array<bool, 1000> listed{};
  for (std::string_view code : kRuralAreaCodes) listed[three_digits(code.data() + 2)] = true;
  return listed;
}
constexpr std::array<bool, 1000> kListedAfterFifty = listed_after_fifty();

}  // namespace

std::span<const std::string_view> listed_rural_area_codes() {
  return kRuralAreaCodes;
}

// Codes of five characters each, compared at that fixed width.
bool is_rural_area(const Text<5>& cbsa) {
  const char* c = cbsa.chars;
  // The last two characters are not looked at, so "999" followed by blanks is rural too.
  if (c[0] == '9' && c[1] == '9' && c[2] == '9') return true;
  // The digit tests keep the index below within 0 to 999; other characters could point outside the
  // table.
  if (c[0] != '5' || c[1] != '0' || !is_digit(c[2]) || !is_digit(c[3]) || !is_digit(c[4]))
    return false;
  return kListedAfterFifty[three_digits(c + 2)];
}

}  // namespace quorvelin
