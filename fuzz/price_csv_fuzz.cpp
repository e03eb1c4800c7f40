// `quorvelin price --from csv` on arbitrary bytes. The first byte sets the size of the read
// buffer; the rest is the file. Each claim read is priced and written in the three formats in
// this process; a malformed row stops the read with a message naming it, and the priced CSV
// reads back to the same fields.

#include <cstdint>
#include <string_view>

#include "batch_pricing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  static MemoryFile* file = new MemoryFile("claims-csv");
  if (size == 0) return 0;
  const std::size_t buffer = 64 + std::size_t{data[0]} * 64;
  file->assign(data + 1, size - 1);

  PricedOutputs out;
  const int fd = file->open_for_reading();
  {
    LineInput lines(fd, buffer);
    CsvClaimReader reader(lines);
    for (;;) {
      ClaimRecord claim;
      std::string error;
      const ReadResult got = reader.next(claim, error);
      if (got == ReadResult::kEnd) {
        QUORVELIN_FUZZ_CHECK(error.empty(), "the end of the file is no error", error);
        break;
      }
      if (got == ReadResult::kMalformed) {
        const std::string row = "claim " + std::to_string(out.claims.size() + 1) + " (line ";
        QUORVELIN_FUZZ_CHECK(error.starts_with("header: ") || error.starts_with(row),
                             "a malformed row is named", error);
        break;
      }
      price_claim(claim, out);
    }
  }
  ::close(fd);
  check_csv_reads_back(out);
  return 0;
}
