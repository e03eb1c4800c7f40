/*
 * Delivers claims one at a time from either fixed-length records or CSV rows, with errors that say
 * where in the input they arose. Each reader keeps its own count of claims, which feeds those
 * messages.
 */
#include "batch/claim_readers.hpp"

#include <cstring>

namespace quorvelin {

ReadResult RecordClaimReader::next(ClaimRecord& claim, std::string& error) {
  std::string_view line;
  bool ended = false;
  const LineInput::Result got = input_.next_line(line, ended);
  if (got == LineInput::Result::kEnd) return ReadResult::kEnd;
  // Counted before the checks, so an error names the record that failed; the end of input is not
  // counted.
  ++number_;
  const auto where = [&] { return "record " + std::to_string(number_) + ": "; };
  if (got == LineInput::Result::kError) {
    error = where() + "read failed: " + std::strerror(input_.error_number());
    return ReadResult::kMalformed;
  }
  if (got == LineInput::Result::kTooLong || line.size() > sizeof(ClaimRecord)) {
    error = where() + "longer than " + std::to_string(sizeof(ClaimRecord)) +
            " bytes before its newline; a record is 650 bytes and a newline";
    if (line.size() == sizeof(ClaimRecord) + 1 && line.back() == '\r')
      error += " (this one ends in CR LF)";
    return ReadResult::kMalformed;
  }
  // A last record of full length passes even without a newline; `ended` only shapes the message
  // for a short one.
  if (line.size() < sizeof(ClaimRecord)) {
    error = where() + (ended ? "" : "the file ends in the middle of the record: ") +
            std::to_string(line.size()) + " bytes" + (ended ? " before its newline" : "") +
            "; a record is 650 bytes and a newline";
    return ReadResult::kMalformed;
  }
  std::memcpy(&claim, line.data(), sizeof(ClaimRecord));
  return ReadResult::kClaim;
}

// The first call consumes the header and loops on to the first claim; a file holding only a header
// gives kEnd.
ReadResult CsvClaimReader::next(ClaimRecord& claim, std::string& error) {
  for (;;) {
    std::string reason;
    const CsvRowReader::Result got = rows_.next(cells_, count_, reason);
    if (got == CsvRowReader::Result::kEnd) return ReadResult::kEnd;
    // number_ rises only once a row has been split, hence the + 1: the first row after the header
    // is row 1.
    const std::string where = header_read_ ? "row " + std::to_string(number_ + 1) + " (line " +
                                                 std::to_string(rows_.row_line()) + "): "
                                           : "header: ";
    if (got == CsvRowReader::Result::kMalformed) {
      error = where + reason;
      return ReadResult::kMalformed;
    }
    if (!header_read_) {
      if (!read_csv_header(cells_, count_, columns_, reason)) {
        error = where + reason;
        return ReadResult::kMalformed;
      }
      header_read_ = true;
      continue;
    }
    ++number_;
    if (!claim_from_csv_row(cells_, count_, columns_, claim, reason)) {
      error = where + reason;
      return ReadResult::kMalformed;
    }
    return ReadResult::kClaim;
  }
}

}  // namespace quorvelin
