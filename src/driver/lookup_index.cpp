#include "driver/lookup_index.hpp"

namespace quorvelin {

LookupIndex build_lookup_index(const CbsaTable& cbsa, const MsaTable& msa, const HrgTable& hrg,
                               const RevTable& rev) {
  LookupIndex index;
  index.cbsa = CodeIndex<5>::of_table(
      cbsa, [](const CbsaEntry& e) -> const Text<5>& { return e.cbsax_cbsa; });
  index.msa =
      CodeIndex<4>::of_table(msa, [](const MsaEntry& e) -> const Text<4>& { return e.tb_msa; });
  index.hrg = CodeIndex<5>::of_table(
      hrg, [](const HrgTableEntry& e) -> const Text<5>& { return e.tb_hrg_hrg; });
  index.rev = CodeIndex<4>::of_table(
      rev, [](const RevTableEntry& e) -> const Text<4>& { return e.tb_rev_code; });
  return index;
}

}  // namespace quorvelin
