#pragma once
// Which two of the eight rate columns of a revenue row a claim's lines are paid at, and the
// rates of a row as the lookup takes them.

#include <cstdint>

#include "records/reference_tables.hpp"

namespace quorvelin {

// One choice for all lines of a claim: by the rural test of its area, whether quality data was
// submitted, and the rule of 2006.
enum class RateColumns : std::uint8_t {
  kRuralOf2006,  // 2006 rural areas: the rural per-visit rate, the other areas' per-unit rate
  kRuralSubmitted,
  kRuralNotSubmitted,
  kSubmitted,
  kNotSubmitted,
};
inline constexpr int kRateColumnChoices = 5;

inline RateColumns rate_columns(bool exception, bool rural, bool submitted) {
  if (exception) return RateColumns::kRuralOf2006;
  if (rural) return submitted ? RateColumns::kRuralSubmitted : RateColumns::kRuralNotSubmitted;
  return submitted ? RateColumns::kSubmitted : RateColumns::kNotSubmitted;
}

struct LineRates {
  Unsigned<9, 2> per_visit;
  Unsigned<9, 2> per_unit;
};

// The two rates of `row` in `columns`, their last characters forced to plain digits as the
// lookup stores them.
inline LineRates forced_line_rates(const RevTableEntry& row, RateColumns columns) {
  LineRates rates;
  switch (columns) {
    case RateColumns::kRuralOf2006:
      rates = {row.tb_rev_doll_rate_rural, row.tb_rev_udoll_rate_nrural};
      break;
    case RateColumns::kRuralSubmitted:
      rates = {row.tb_rev_doll_rate_rural, row.tb_rev_udoll_rate_rural};
      break;
    case RateColumns::kRuralNotSubmitted:
      rates = {row.tb_doll_rate_rural_nosubmit, row.tb_udoll_rate_rural_nosubmit};
      break;
    case RateColumns::kSubmitted:
      rates = {row.tb_rev_doll_rate_nrural, row.tb_rev_udoll_rate_nrural};
      break;
    default:
      rates = {row.tb_doll_rate_nrural_nosubmit, row.tb_udoll_rate_nrural_nosubmit};
      break;
  }
  rates.per_visit.force_last_digit();
  rates.per_unit.force_last_digit();
  return rates;
}

inline bool line_rates_numeric(const LineRates& rates) {
  return rates.per_visit.numeric() && rates.per_unit.numeric();
}

}  // namespace quorvelin
