// `quorvelin price --from csv` on arbitrary bytes. The first byte chooses what is written
// (bit 0: JSON lines as well as records and CSV); the rest is the file. The file is read as
// the program reads it, at one job; each claim read is priced and checked in this process and
// the first ones written; a malformed row stops the read with a message naming it, and the
// priced CSV reads back to the same fields.

#include <cstdint>
#include <string_view>

#include "batch_pricing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const Converted read = convert(file, "csv", "record");
  const std::vector<ClaimRecord> claims = claims_of_records(read.output);
  QUORVELIN_FUZZ_CHECK(read.status == 0 || read.status == 2, "a CSV file is read or refused",
                       std::to_string(read.status));
  if (read.status == 0) {
    QUORVELIN_FUZZ_CHECK(read.errors.empty(), "a file read whole tells nothing",
                         shown(read.errors.substr(0, 200)));
  } else if (!read.errors.starts_with("quorvelin convert: header (line ") &&
             !read.errors.starts_with("quorvelin convert: the header is longer than ")) {
    check_stopped(read, "claim " + std::to_string(claims.size() + 1) + " (line ");
  }

  PricedOutputs out;
  out.jsonl = (data[0] & 1) != 0;
  for (const ClaimRecord& claim : claims) price_claim(claim, out);
  check_csv_reads_back(out);
  return 0;
}
