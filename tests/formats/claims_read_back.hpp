#pragma once
// Test helper: the claims of a claim file in memory as a run reads them, here a claim or a few a
// block, so that blocks end at every claim, and the message of the claim that stopped the read.

#include <string>
#include <vector>

#include "formats/input_blocks.hpp"
#include "pipeline/block_claims.hpp"

namespace quorvelin::testing {

struct ReadBack {
  std::vector<ClaimRecord> claims;
  std::string error;
};

inline ReadBack read_claims_back(const std::string& text, ClaimFormat from,
                                 std::size_t block_claims = 1) {
  BlockInput input(
      text, from == ClaimFormat::kCsv ? BlockInput::Kind::kCsvRows : BlockInput::Kind::kRecords);
  ReadBack back;
  CsvColumns columns;
  if (from == ClaimFormat::kCsv && !read_csv_columns(input, columns, back.error)) return back;
  InputBlock block;
  RowScratch scratch;
  while (back.error.empty() && input.next(block, block_claims, 1)) {
    std::size_t whole = 0;
    read_block_claims(
        block, from, columns, scratch,
        [&](ClaimRecord& claim, std::size_t) { back.claims.push_back(claim); }, back.error, whole);
    if (back.error.empty()) back.error = block.read_error;
  }
  return back;
}

}  // namespace quorvelin::testing
