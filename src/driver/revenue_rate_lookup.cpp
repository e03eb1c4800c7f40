#include "driver/revenue_rate_lookup.hpp"

#include "calculator/rural_test.hpp"
#include "driver/date_compare.hpp"
#include "driver/table_scan.hpp"

namespace quorvelin {
namespace {

// 2006 claims of rural areas took the rural per-visit rate and the other areas' per-unit rate,
// whether or not quality data was submitted.
bool rural_exception_of_2006(const ClaimRecord& claim, bool rural) {
  return rural && compare_date(claim.hha_serv_thru_date, "20051231") > 0 &&
         compare_date(claim.hha_serv_thru_date, "20070101") < 0 &&
         compare_date(claim.hha_serv_from_date, "20051231") > 0;
}

RateColumns columns_of(const ClaimRecord& claim) {
  const bool rural = is_rural_area(claim.hha_cbsa);
  const char indicator = claim.hha_init_pay_indicator.chars[0];
  const bool submitted = indicator == '0' || indicator == '1';
  return rate_columns(rural_exception_of_2006(claim, rural), rural, submitted);
}

void store_line_rates(ClaimRecord& claim, RevDollRateUnits& units, int n, const LineRates& rates) {
  claim.hha_revenue_data[n].hha_revenue_doll_rate = rates.per_visit;
  units.wk_rev_doll_rate_units[n] = rates.per_unit;
}

void lookup_by_scan(ClaimRecord& claim, const RevTable& table, RevDollRateUnits& units) {
  const RateColumns columns = columns_of(claim);
  for (int n = 0; n < kRevenueLines; ++n) {
    const RevTableEntry* selected = nullptr;
    const bool found = scan_code_rows(
        table, [](const RevTableEntry& row) -> const Text<4>& { return row.tb_rev_code; },
        claim.hha_revenue_data[n].hha_revenue_code,
        [&](const RevTableEntry& row) {
          if (compare_date(claim.hha_serv_thru_date, row.tb_rev_effdate) >= 0) selected = &row;
          return ScanStep::kNext;
        });
    // A line without an effective row would be paid at another claim's rate.
    if (!found || selected == nullptr) {
      claim.set_rtc("80");
      return;
    }
    const LineRates rates = forced_line_rates(*selected, columns);
    if (!line_rates_numeric(rates)) {
      claim.set_rtc("80");
      return;
    }
    store_line_rates(claim, units, n, rates);
  }
}

// The same selection from the index: the last row of the run effective by the through date is
// the first such row from the run's end, and its rates were forced and tested when the index
// was built.
void lookup_by_index(ClaimRecord& claim, RevDollRateUnits& units, const RevenueRateIndex& index) {
  const int columns = static_cast<int>(columns_of(claim));
  const DateKey through = date_order_key(claim.hha_serv_thru_date.chars);
  const RevenueRateIndex::Lookup lookup = index.lookup();
  for (int n = 0; n < kRevenueLines; ++n) {
    const RevenueRateRow* selected =
        lookup
            .last_row_of_run(
                claim.hha_revenue_data[n].hha_revenue_code,
                [through](const RevenueRateRow& row) { return row.effective <= through; })
            .row;
    if (selected == nullptr || !selected->columns[columns].numeric) {
      claim.set_rtc("80");
      return;
    }
    store_line_rates(claim, units, n, selected->columns[columns].rates);
  }
}

}  // namespace

void lookup_revenue_rates(ClaimRecord& claim, const RevTable& table, RevDollRateUnits& units,
                          const RevenueRateIndex* index) {
  if (index != nullptr)
    lookup_by_index(claim, units, *index);
  else
    lookup_by_scan(claim, table, units);
}

}  // namespace quorvelin
