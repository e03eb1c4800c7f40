/*
 * Decides whether an area code is rural, either by its leading 999 or by a search of a fixed list.
 */
#include "calculator/rural_test.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace quorvelin {
namespace {

// Keep the size equal to the number of codes: a spare element would be an empty view whose data is
// null.
constexpr std::array<std::string_view, 50> kRuralAreaCodes = {
    "50001", "50002", "50005", "50007", "50025", "50028", "50031", "50035", "50036", "50037",
    "50041", "50045", "50047", "50048", "50050", "50056", "50057", "50066", "50068", "50071",
    "50073", "50080", "50084", "50087", "50089", "50090", "50091", "50103", "50104", "50111",
    "50115", "50117", "50118", "50120", "50121", "50139", "50146", "50147", "50149", "50151",
    "50164", "50165", "50168", "50169", "50173", "50174", "50177", "50180", "50182", "50183"};

}  // namespace

// Codes of five characters each, compared at that fixed width.
bool is_rural_area(const Text<5>& cbsa) {
  // The last two characters play no part here, so 99912 is rural.
  if (std::memcmp(cbsa.chars, "999", 3) == 0) return true;
  for (std::string_view code : kRuralAreaCodes)
    if (std::memcmp(cbsa.chars, code.data(), 5) == 0) return true;
  return false;
}

}  // namespace quorvelin
