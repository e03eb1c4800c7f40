#include "driver/revenue_rate_lookup.hpp"

#include "calculator/rural_test.hpp"
#include "driver/date_compare.hpp"
#include "driver/table_scan.hpp"

namespace quorvelin {
namespace {

struct LineRates {
  Unsigned<9, 2> per_visit;
  Unsigned<9, 2> per_unit;
};

// 2006 claims of rural areas took the rural per-visit rate and the other areas' per-unit rate,
// whether or not quality data was submitted.
bool rural_exception_of_2006(const ClaimRecord& claim, bool rural) {
  return rural && compare_date(claim.hha_serv_thru_date, "20051231") > 0 &&
         compare_date(claim.hha_serv_thru_date, "20070101") < 0 &&
         compare_date(claim.hha_serv_from_date, "20051231") > 0;
}

LineRates choose_rates(const RevTableEntry& row, bool exception, bool rural, bool submitted) {
  if (exception) return {row.tb_rev_doll_rate_rural, row.tb_rev_udoll_rate_nrural};
  if (rural && submitted) return {row.tb_rev_doll_rate_rural, row.tb_rev_udoll_rate_rural};
  if (rural) return {row.tb_doll_rate_rural_nosubmit, row.tb_udoll_rate_rural_nosubmit};
  if (submitted) return {row.tb_rev_doll_rate_nrural, row.tb_rev_udoll_rate_nrural};
  return {row.tb_doll_rate_nrural_nosubmit, row.tb_udoll_rate_nrural_nosubmit};
}

}  // namespace

void lookup_revenue_rates(ClaimRecord& claim, const RevTable& table, RevDollRateUnits& units,
                          const CodeIndex<4>* index) {
  const bool rural = is_rural_area(claim.hha_cbsa);
  const char indicator = claim.hha_init_pay_indicator.chars[0];
  const bool submitted = indicator == '0' || indicator == '1';
  const bool exception = rural_exception_of_2006(claim, rural);

  for (int n = 0; n < kRevenueLines; ++n) {
    RevenueLine& line = claim.hha_revenue_data[n];
    const RevTableEntry* selected = nullptr;
    const bool found = scan_code_rows(
        table, [](const RevTableEntry& row) -> const Text<4>& { return row.tb_rev_code; },
        line.hha_revenue_code,
        [&](const RevTableEntry& row) {
          if (compare_date(claim.hha_serv_thru_date, row.tb_rev_effdate) >= 0) selected = &row;
          return ScanStep::kNext;
        },
        index);
    // A line without an effective row would be paid at another claim's rate.
    if (!found || selected == nullptr) {
      claim.set_rtc("80");
      return;
    }
    LineRates rates = choose_rates(*selected, exception, rural, submitted);
    rates.per_visit.force_last_digit();
    rates.per_unit.force_last_digit();
    if (!rates.per_visit.numeric() || !rates.per_unit.numeric()) {
      claim.set_rtc("80");
      return;
    }
    line.hha_revenue_doll_rate = rates.per_visit;
    units.wk_rev_doll_rate_units[n] = rates.per_unit;
  }
}

}  // namespace quorvelin
