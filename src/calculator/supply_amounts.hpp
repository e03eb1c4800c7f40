#pragma once
// Non-routine supply amounts by the priced code's severity level, looked up for each priced
// entry, with the level of every character in one table.

#include <array>

#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace supply_amounts_detail {

// Severity level 1 to 6 from the fifth character of the priced code, 0 when it has none.
constexpr int severity_level(char fifth) {
  switch (fifth) {
    case 'S':
    case '1':
      return 1;
    case 'T':
    case '2':
      return 2;
    case 'U':
    case '3':
      return 3;
    case 'V':
    case '4':
      return 4;
    case 'W':
    case '5':
      return 5;
    case 'X':
    case '6':
      return 6;
    default:
      return 0;
  }
}

constexpr std::array<signed char, 256> severity_levels() {
  std::array<signed char, 256> levels{};
  for (int c = 0; c < 256; ++c)
    levels[c] = static_cast<signed char>(severity_level(static_cast<char>(c)));
  return levels;
}
inline constexpr std::array<signed char, 256> kSeverityLevels = severity_levels();

}  // namespace supply_amounts_detail

// Leaves WK-SUPPLY-AMT as it was when the indicator or the code has no amount, so a later
// entry of the same claim reuses an earlier entry's amount.
inline void look_up_supply_amount(PricingCall& call, const Text<5>& priced_code) {
  using namespace supply_amounts_detail;
  const Text<1>& indicator = call.claim.hha_init_pay_indicator;
  int column;
  if (indicator.equals("0") || indicator.equals("1")) {
    column = 0;
  } else if (indicator.equals("2") || indicator.equals("3")) {
    column = 1;
  } else {
    return;
  }
  if (!call.facts.rural) column += 2;
  const int level = kSeverityLevels[static_cast<unsigned char>(priced_code.chars[4])];
  if (level == 0) return;
  call.wk.wk_supply_amt = call.rules.rates.supply_amounts[level - 1][column];
}

}  // namespace quorvelin
