#pragma once
// The claims of one block of a claim file, read in order: each record or CSV row becomes a
// claim handed on with its number, until one does not read.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_csv.hpp"
#include "formats/claim_formats.hpp"
#include "formats/input_blocks.hpp"

namespace quorvelin {

// A thread's scratch for the claims of CSV rows.
struct RowScratch {
  ClaimRecord parsed;
  std::vector<std::string_view> cells;
  std::string unquoted;
};

// Each claim of `block` (records, or CSV rows under `columns`) to `claim` with its number, in
// order. A record is handed on where it lies in the block's bytes, and ended there by its
// newline (also a last one that lacked it), so the block's bytes up to `whole_records` are
// the records as they then stand. The claim that does not read, or the row that is cut off,
// is said in `stopped`, and ends the block.
void read_block_claims(InputBlock& block, ClaimFormat from, const CsvColumns& columns,
                       RowScratch& scratch,
                       const std::function<void(ClaimRecord&, std::size_t)>& claim,
                       std::string& stopped, std::size_t& whole_records);

}  // namespace quorvelin
