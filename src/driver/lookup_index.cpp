#include "driver/lookup_index.hpp"

#include "driver/date_compare.hpp"

namespace quorvelin {
namespace {

// A row of an effective date and one six-digit figure (a wage index, a weight), the figure's
// last character forced and then tested, as the lookups take it.
template <typename Row>
Row dated_figure_row(const Text<8>& effective, Unsigned<6, 4> figure) {
  figure.force_last_digit();
  return Row{date_order_key(effective.chars), figure, figure.numeric()};
}

}  // namespace

LookupIndex build_lookup_index(const CbsaTable& cbsa, const MsaTable& msa, const HrgTable& hrg,
                               const RevTable& rev) {
  LookupIndex index;
  index.cbsa = WageIndexIndex::of_table(
      cbsa, [](const CbsaEntry& e) -> const Text<5>& { return e.cbsax_cbsa; },
      [](const CbsaEntry& e) {
        return dated_figure_row<WageIndexRow>(e.cbsax_eff_date, e.cbsax_wage_index);
      });
  index.msa =
      CodeIndex<4>::of_table(msa, [](const MsaEntry& e) -> const Text<4>& { return e.tb_msa; });
  index.hrg = CaseMixIndex::of_table(
      hrg, [](const HrgTableEntry& e) -> const Text<5>& { return e.tb_hrg_hrg; },
      [](const HrgTableEntry& e) {
        return dated_figure_row<CaseMixRow>(e.tb_hrg_effdate, e.tb_hrg_wgts);
      });
  index.rev = RevenueRateIndex::of_table(
      rev, [](const RevTableEntry& e) -> const Text<4>& { return e.tb_rev_code; },
      [](const RevTableEntry& e) {
        RevenueRateRow row{};
        row.effective = date_order_key(e.tb_rev_effdate.chars);
        for (int c = 0; c < kRateColumnChoices; ++c) {
          const LineRates rates = forced_line_rates(e, static_cast<RateColumns>(c));
          row.columns[c] = {rates, line_rates_numeric(rates)};
        }
        return row;
      });
  return index;
}

}  // namespace quorvelin
