#include "driver/revenue_rate_lookup.hpp"

#include "driver/table_scan.hpp"
#include "records/dates.hpp"

namespace quorvelin {
namespace {

// 2006 claims of rural areas took the rural per-visit rate and the other areas' per-unit rate,
// whether or not quality data was submitted.
bool rural_exception_of_2006(const ClaimFacts& facts) {
  constexpr DateLiteral kLastOf2005("20051231");
  constexpr DateLiteral kFirstOf2007("20070101");
  return facts.rural && facts.through_date > kLastOf2005.key &&
         facts.through_date < kFirstOf2007.key && facts.from_date > kLastOf2005.key;
}

RateColumns columns_of(const ClaimRecord& claim, const ClaimFacts& facts) {
  const char indicator = claim.hha_init_pay_indicator.chars[0];
  const bool submitted = indicator == '0' || indicator == '1';
  return rate_columns(rural_exception_of_2006(facts), facts.rural, submitted);
}

void store_line_rates(ClaimRecord& claim, RevDollRateUnits& units, int n, const LineRates& rates) {
  claim.hha_revenue_data[n].hha_revenue_doll_rate = rates.per_visit;
  units.wk_rev_doll_rate_units[n] = rates.per_unit;
}

// The last row of each line's run effective by the through date, in the claim's columns. A line
// without an effective row would be paid at another claim's rate.
template <typename Runs>
void select_revenue_rates(ClaimRecord& claim, RevDollRateUnits& units, const ClaimFacts& facts,
                          const Runs& runs) {
  const int columns = static_cast<int>(columns_of(claim, facts));
  const DateKey through = facts.through_date;
  for (int n = 0; n < kRevenueLines; ++n) {
    const auto selected = runs.last_row_of_run(
        claim.hha_revenue_data[n].hha_revenue_code,
        [through](const RevenueRateRow& row) { return row.effective <= through; });
    if (!selected.row || !selected.row->columns[columns].numeric) {
      claim.set_rtc("80");
      return;
    }
    store_line_rates(claim, units, n, selected.row->columns[columns].rates);
  }
}

}  // namespace

void lookup_revenue_rates(ClaimRecord& claim, const RevTable& table, RevDollRateUnits& units,
                          const ClaimFacts& facts, const RevenueRateIndex* index) {
  select_from_runs<RevRows>(
      table, index, [&](const auto& runs) { select_revenue_rates(claim, units, facts, runs); });
}

}  // namespace quorvelin
