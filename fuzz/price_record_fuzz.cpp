// `quorvelin price` on a record file of arbitrary bytes. The first byte sets the records of a
// block, so records meet its edges; the rest is the file. Claims are read,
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
  if (size == 0) return 0;
  const std::size_t block_records = 1 + data[0] % 8;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  PricedOutputs out;
  std::string_view text = file;  // the records the reader must see next
  std::size_t read = 0;
  const std::string error = read_claim_file(
      file, ClaimFormat::kRecord, block_records, [&](ClaimRecord& claim, std::size_t number) {
        QUORVELIN_FUZZ_CHECK(number == ++read, "records are numbered in order", "");
        const std::string_view record = text.substr(0, sizeof(ClaimRecord) + 1);
        const bool whole = record.size() == sizeof(ClaimRecord) ||
                           (record.size() == sizeof(ClaimRecord) + 1 && record.back() == '\n');
        QUORVELIN_FUZZ_CHECK(whole, "only a whole record is a claim",
                             std::to_string(record.size()) + " bytes");
        QUORVELIN_FUZZ_CHECK(
            std::string_view(reinterpret_cast<const char*>(&claim), sizeof claim) ==
                record.substr(0, sizeof(ClaimRecord)),
            "a claim is its record's bytes", "");
        text.remove_prefix(record.size());
        price_claim(claim, out);
      });
  if (text.empty()) {
    QUORVELIN_FUZZ_CHECK(error.empty(), "the end of the file ends the claims", error);
  } else {
    QUORVELIN_FUZZ_CHECK(error.starts_with("record " + std::to_string(read + 1) + ": "),
                         "a malformed record is named by its number", error);
  }
  QUORVELIN_FUZZ_CHECK(out.records.size() == out.claims.size() * (sizeof(ClaimRecord) + 1),
                       "one output record a claim", "");
  check_csv_reads_back(out);
  return 0;
}
