// `quorvelin price` on a record file of arbitrary bytes. The first byte sets the read buffer
// just above one record, so records meet its edges; the rest is the file. Claims are read,
// priced and written in the three formats in this process, and checked: records are read by
// length, 650 bytes of data (newlines included) and a newline, each as its bytes; a record
// whose 651st byte is no newline stops the read with its record number, and the outputs carry
// every claim.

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
      // The record the reader must see next.
      const std::string_view record = text.substr(0, sizeof(ClaimRecord) + 1);
      ClaimRecord claim;
      std::string error;
      const ReadResult got = reader.next(claim, error);
      if (text.empty()) {
        QUORVELIN_FUZZ_CHECK(got == ReadResult::kEnd, "the end of the file ends the claims", error);
        break;
      }
      const bool whole = record.size() == sizeof(ClaimRecord) ||
                         (record.size() == sizeof(ClaimRecord) + 1 && record.back() == '\n');
      if (!whole) {
        QUORVELIN_FUZZ_CHECK(got == ReadResult::kMalformed,
                             "a record without its newline is malformed",
                             std::to_string(record.size()) + " bytes");
        QUORVELIN_FUZZ_CHECK(error.starts_with("record " + std::to_string(number) + ": "),
                             "a malformed record is named by its number", error);
        break;
      }
      QUORVELIN_FUZZ_CHECK(got == ReadResult::kClaim, "a 650-byte record is a claim", error);
      QUORVELIN_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(&claim), sizeof claim) ==
                               record.substr(0, sizeof(ClaimRecord)),
                           "a claim is its record's bytes", "");
      text.remove_prefix(record.size());
      price_claim(claim, out);
    }
  }
  ::close(fd);
  QUORVELIN_FUZZ_CHECK(out.records.size() == out.claims.size() * (sizeof(ClaimRecord) + 1),
                       "one output record a claim", "");
  check_csv_reads_back(out);
  return 0;
}
