#include "driver/lookup_index.hpp"

#include "driver/date_compare.hpp"

namespace quorvelin {

LookupIndex build_lookup_index(const CbsaTable& cbsa, const MsaTable& msa, const HrgTable& hrg,
                               const RevTable& rev) {
  LookupIndex index;
  index.cbsa = WageIndexIndex::of_table(
      cbsa, [](const CbsaEntry& e) -> const Text<5>& { return e.cbsax_cbsa; },
      [](const CbsaEntry& e) {
        WageIndexRow row{date_order_key(e.cbsax_eff_date.chars), e.cbsax_wage_index, false};
        row.wage_index.force_last_digit();
        row.wage_index_numeric = row.wage_index.numeric();
        return row;
      });
  index.msa =
      CodeIndex<4>::of_table(msa, [](const MsaEntry& e) -> const Text<4>& { return e.tb_msa; });
  index.hrg = CaseMixIndex::of_table(
      hrg, [](const HrgTableEntry& e) -> const Text<5>& { return e.tb_hrg_hrg; },
      [](const HrgTableEntry& e) {
        CaseMixRow row{date_order_key(e.tb_hrg_effdate.chars), e.tb_hrg_wgts, false};
        row.weight.force_last_digit();
        row.weight_numeric = row.weight.numeric();
        return row;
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
