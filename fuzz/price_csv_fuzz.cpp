// `quorvelin price --from csv` on arbitrary bytes. The first byte sets the rows of a block;
// the rest is the file. Each claim read is priced and written in the three formats in
// this process; a malformed row stops the read with a message naming it, and the priced CSV
// reads back to the same fields.

#include <cstdint>
#include <string_view>

#include "batch_pricing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  if (size == 0) return 0;
  const std::size_t block_rows = 1 + data[0] % 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  PricedOutputs out;
  const std::string error =
      read_claim_file(text, ClaimFormat::kCsv, block_rows,
                      [&](ClaimRecord& claim, std::size_t) { price_claim(claim, out); });
  const std::string row = "claim " + std::to_string(out.claims.size() + 1) + " (line ";
  QUORVELIN_FUZZ_CHECK(
      error.empty() || error.starts_with("header (line ") || error.starts_with(row),
      "a malformed row is named", error);
  check_csv_reads_back(out);
  return 0;
}
