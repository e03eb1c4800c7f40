#pragma once
// The rates a payment period prices with, as one value: read from a rates file or built into the
// period's calculator. Each rate has the bounds of the field the calculator holds it in, so a
// rates file whose figures fit is priced in 64 bits like the built-in one.

#include <array>

#include "records/amounts.hpp"

namespace quorvelin {

// WK-OUTLIER-LOSS-AMT: seven digits, two of them decimals. WK-EPISODE-RATE has the same field,
// but a rate is below 60,000.00 (twenty times the rates of the period), so that a case-mix
// weight times it stays within the nine digits of the weighted amount and no step checks them.
using EpisodeRate = Amount<2, 0, 5'999'999>;
using OutlierLossAmount = Unsigned64<7>;

struct EpisodeRateRow {
  EpisodeRate episode_rate;
  OutlierLossAmount outlier_loss_amt;
};

// WK-LABOR-SHARE and WK-NONLABOR-SHARE: five decimals, never more than the whole amount.
using WageShare = Amount<5, 0, 100'000>;

// A non-routine supply amount, within the nine digits of WK-SUPPLY-AMT.
using SupplyAmount = Unsigned64<9>;

// The supply table's columns: rural, then urban; agencies that submitted quality data ("0",
// "1") first, the others ("2", "3") second.
inline constexpr int kSupplyColumns = 4;
// Severity levels 1 to 6.
inline constexpr int kSupplyRows = 6;
using SupplyTable = std::array<std::array<SupplyAmount, kSupplyColumns>, kSupplyRows>;

// A first-episode add-on factor: five digits, four of them decimals.
using AddOnFactor = Unsigned64<5, 4>;

struct PeriodRates {
  // By the initial-payment indicator ("0" or "1": submitted) and the rural test.
  EpisodeRateRow submitted_urban;
  EpisodeRateRow submitted_rural;
  EpisodeRateRow other_urban;
  EpisodeRateRow other_rural;
  WageShare labor_share;
  WageShare nonlabor_share;
  SupplyTable supply_amounts;
  // Physical therapy, speech-language pathology, skilled nursing.
  AddOnFactor add_on_factor_pt;
  AddOnFactor add_on_factor_slp;
  AddOnFactor add_on_factor_sn;
};

}  // namespace quorvelin
