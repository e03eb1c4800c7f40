#pragma once
// Input claims one at a time, from a record file or a CSV file, numbered from 1. The checks of
// a record and of a row are the ones the batch pipeline applies to its blocks.

#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_streams.hpp"
#include "formats/claim_csv.hpp"

namespace quorvelin {

enum class ReadResult { kClaim, kEnd, kMalformed };

inline constexpr std::size_t kRecordBytes = sizeof(ClaimRecord) + 1;

// One record read by length: `bytes` are up to 651 bytes of the input from the record's start,
// fewer only at the end of the input. Any byte inside the 650 is data; the 651st must be a
// newline, and the last record may end without it. False with the reason, naming the record.
bool check_record(std::string_view bytes, std::size_t number, std::string& error);

// Whether the first line of a file reads as a CSV header of claim columns.
bool looks_like_csv_header(std::string_view start);

// 650 bytes and a newline per claim.
class RecordClaimReader {
 public:
  explicit RecordClaimReader(LineInput& input) : input_(input) {}
  ReadResult next(ClaimRecord& claim, std::string& error);

 private:
  LineInput& input_;
  std::size_t number_ = 0;
};

// A header of field names, then one row a claim. A row may span lines inside quotes.
class CsvClaimReader {
 public:
  explicit CsvClaimReader(LineInput& input) : input_(input) {}
  ReadResult next(ClaimRecord& claim, std::string& error);
  void set_digits(bool digits) { columns_.digits = digits; }

 private:
  // The next non-empty row's bytes into row_; false at the end or on error (error set).
  bool next_row(std::string& error, bool& failed);

  LineInput& input_;
  CsvColumns columns_;
  bool header_read_ = false;
  std::string row_;
  std::vector<std::string_view> cells_;
  std::size_t line_ = 0;
  std::size_t row_line_ = 0;
  std::size_t number_ = 0;
};

}  // namespace quorvelin
