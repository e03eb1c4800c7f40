#include "driver/lookup_index.hpp"

namespace quorvelin {
namespace {

template <typename Rows, typename Table>
IndexOf<Rows> index_of(const Table& table) {
  return IndexOf<Rows>::of_table(table, Rows::code, Rows::row);
}

}  // namespace

LookupIndex build_lookup_index(const CbsaTable& cbsa, const MsaTable& msa, const HrgTable& hrg,
                               const RevTable& rev) {
  return {index_of<CbsaRows>(cbsa), index_of<MsaRows>(msa), index_of<HrgRows>(hrg),
          index_of<RevRows>(rev)};
}

}  // namespace quorvelin
