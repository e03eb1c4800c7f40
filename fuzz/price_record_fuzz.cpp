// `quorvelin price` on a record file of arbitrary bytes. The first byte chooses what is written
// (bit 0: JSON lines as well as records and CSV); the rest is the file. The file is read as the
// program reads it, at one job; claims are priced and checked in this process and the first
// ones written: records are read by length, 650 bytes of data (newlines included) and a
// newline, each as its bytes; a record whose 651st byte is no newline stops the read with its
// record number, and the outputs carry every claim.

#include <cstdint>
#include <string_view>

#include "batch_pricing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const Converted read = convert(file, "record", "record");
  const std::vector<ClaimRecord> claims = claims_of_records(read.output);

  // The records the reader must have seen: whole ones, the last of them perhaps without its
  // newline, up to the first that is not whole.
  std::size_t whole = 0;
  for (std::string_view rest = file; !rest.empty(); ++whole) {
    const std::string_view record = rest.substr(0, kRecordLine);
    if (record.size() != sizeof(ClaimRecord) &&
        !(record.size() == kRecordLine && record.back() == '\n'))
      break;
    QUORVELIN_FUZZ_CHECK(whole < claims.size() &&
                             std::memcmp(&claims[whole], record.data(), sizeof(ClaimRecord)) == 0,
                         "a claim is its record's bytes", "record " + std::to_string(whole + 1));
    rest.remove_prefix(record.size());
  }
  QUORVELIN_FUZZ_CHECK(
      claims.size() == whole, "every whole record is read, and no other",
      std::to_string(claims.size()) + " read, " + std::to_string(whole) + " whole");
  if (whole * kRecordLine >= file.size()) {
    QUORVELIN_FUZZ_CHECK(read.status == 0 && read.errors.empty(), "a file of whole records is read",
                         shown(read.errors.substr(0, 200)));
  } else {
    QUORVELIN_FUZZ_CHECK(read.status == 2, "a record without its newline stops the run",
                         std::to_string(read.status));
    check_stopped(read, "record " + std::to_string(whole + 1) + ": ");
  }

  PricedOutputs out;
  out.jsonl = (data[0] & 1) != 0;
  for (const ClaimRecord& claim : claims) price_claim(claim, out);
  QUORVELIN_FUZZ_CHECK(out.records.size() == out.seen.size() * kRecordLine,
                       "one output record a claim", "");
  check_csv_reads_back(out);
  return 0;
}
