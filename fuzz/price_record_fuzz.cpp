// `quorvelin price` on a record file of arbitrary bytes. The first byte sets the read buffer
// just above one record, so lines meet its edges; the rest is the file. Claims are read, priced
// and written in the three formats in this process, and checked: exactly the 650-byte lines
// before the first other line are read, each as its bytes, a bad line stops the read with its
// record number, and the outputs carry every claim.

#include <cstdint>
#include <string_view>

#include "batch_pricing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  static MemoryFile* file = new MemoryFile("claims");
  if (size == 0) return 0;
  const std::size_t buffer = sizeof(ClaimRecord) + 1 + data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  file->assign(data + 1, size - 1);

  PricedOutputs out;
  const int fd = file->open_for_reading();
  {
    LineInput lines(fd, buffer);
    RecordClaimReader reader(lines);
    for (std::size_t number = 1;; ++number) {
      // The line the reader must see next.
      const std::size_t newline = text.find('\n');
      const std::string_view line = text.substr(0, newline);
      ClaimRecord claim;
      std::string error;
      const ReadResult got = reader.next(claim, error);
      if (text.empty()) {
        QUORVELIN_FUZZ_CHECK(got == ReadResult::kEnd, "the end of the file ends the claims", error);
        break;
      }
      if (line.size() != sizeof(ClaimRecord)) {
        QUORVELIN_FUZZ_CHECK(got == ReadResult::kMalformed, "a line of another length is malformed",
                             std::to_string(line.size()) + " bytes");
        QUORVELIN_FUZZ_CHECK(error.starts_with("record " + std::to_string(number) + ": "),
                             "a malformed record is named by its number", error);
        break;
      }
      QUORVELIN_FUZZ_CHECK(got == ReadResult::kClaim, "a 650-byte line is a claim", error);
      QUORVELIN_FUZZ_CHECK(
          std::string_view(reinterpret_cast<const char*>(&claim), sizeof claim) == line,
          "a claim is its line's bytes", "");
      text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
      price_claim(claim, out);
    }
  }
  ::close(fd);
  QUORVELIN_FUZZ_CHECK(out.records.size() == out.claims.size() * (sizeof(ClaimRecord) + 1),
                       "one output record a claim", "");
  check_csv_reads_back(out);
  return 0;
}
