#include <array>

#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

// Non-routine supply amounts by severity level (rows 1 to 6) and by area and quality-data
// group (columns: rural "0"/"1", rural "2"/"3", urban "0"/"1", urban "2"/"3"). Each is a
// published figure; none is derived from another.
constexpr std::array<std::array<Decimal, 4>, 6> kSupplyAmounts = {{
    {Decimal::parse("14.59"), Decimal::parse("14.30"), Decimal::parse("14.16"),
     Decimal::parse("13.89")},
    {Decimal::parse("52.68"), Decimal::parse("51.65"), Decimal::parse("51.15"),
     Decimal::parse("50.15")},
    {Decimal::parse("144.46"), Decimal::parse("141.63"), Decimal::parse("140.24"),
     Decimal::parse("137.51")},
    {Decimal::parse("214.62"), Decimal::parse("210.42"), Decimal::parse("208.35"),
     Decimal::parse("204.30")},
    {Decimal::parse("330.96"), Decimal::parse("324.47"), Decimal::parse("321.29"),
     Decimal::parse("315.05")},
    {Decimal::parse("569.21"), Decimal::parse("558.06"), Decimal::parse("554.79"),
     Decimal::parse("541.85")},
}};

// Severity level 1 to 6 from the fifth character of the priced code, 0 when it has none.
int severity_level(char fifth) {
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

}  // namespace

// Leaves WK-SUPPLY-AMT as it was when the indicator or the code has no amount, so a later
// entry of the same claim reuses an earlier entry's amount.
void look_up_supply_amount(PricingCall& call) {
  const Text<1>& indicator = call.claim.hha_init_pay_indicator;
  int column;
  if (indicator.equals("0") || indicator.equals("1")) {
    column = 0;
  } else if (indicator.equals("2") || indicator.equals("3")) {
    column = 1;
  } else {
    return;
  }
  if (!call.rural) column += 2;
  const int level = severity_level(call.wk.wk_hrg_code.chars[4]);
  if (level == 0) return;
  call.wk.wk_supply_amt = kSupplyAmounts[level - 1][column];
}

}  // namespace quorvelin
