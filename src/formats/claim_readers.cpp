/*
 * Reads claims one at a time from two inputs: fixed-length records and CSV rows. The record reader
 * takes 651 bytes a call, has check_record test their length and ending, and only then copies them
 * over the claim. The CSV reader joins lines into one row in row_, splits it into cells_, and
 * takes the first non-empty row as the header whose columns_ place the cells of the rows after it.
 * Both keep running counts, so a refusal can name the claim it stopped at.
 */
#include "formats/claim_readers.hpp"

#include <cstring>

#include "formats/column_values.hpp"

namespace quorvelin {

bool looks_like_csv_header(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const std::size_t comma = start.find(',');
  const std::size_t newline = start.find('\n');
  // With no newline in `start`, `newline` is npos, above any comma's position, so a cut-off first
  // line still counts.
  if (comma == std::string_view::npos || comma > newline) return false;
  return find_claim_column(start.substr(0, comma)) != nullptr;
}

bool check_record(std::string_view bytes, std::size_t number, std::string& error) {
  if (bytes.size() == kRecordBytes && bytes.back() == '\n') return true;
  if (bytes.size() == sizeof(ClaimRecord)) return true;  // the last, without its newline
  error = "record " + std::to_string(number) + ": ";
  if (bytes.size() < sizeof(ClaimRecord)) {
    error += "the file ends in the middle of the record: " + std::to_string(bytes.size()) +
             " bytes; a record is 650 bytes and a newline";
  } else {
    error += "its 651st byte is " + quoted_for_message(bytes.substr(650, 1)) +
             ", not the newline that ends a record; a record is 650 bytes and a newline";
    if (bytes.back() == '\r') {
      error += " (this one ends in CR LF)";
    } else if (const std::size_t nl = bytes.find('\n'); nl != std::string_view::npos) {
      error += " (a line of this file ends after " + std::to_string(nl) + " bytes)";
    }
  }
  // Only the first record can hold a header, so later ones get no such hint.
  if (number == 1 && looks_like_csv_header(bytes)) error += "; it looks like CSV: use --from csv";
  return false;
}

ReadResult RecordClaimReader::next(ClaimRecord& claim, std::string& error) {
  std::string_view bytes;
  const LineInput::Result got = input_.next_bytes(kRecordBytes, bytes);
  if (got == LineInput::Result::kEnd) return ReadResult::kEnd;
  // Counted before the checks, so a refused record is named by its own number, from 1.
  ++number_;
  if (got == LineInput::Result::kError) {
    error = "record " + std::to_string(number_) +
            ": read failed: " + std::strerror(input_.error_number());
    return ReadResult::kMalformed;
  }
  if (!check_record(bytes, number_, error)) return ReadResult::kMalformed;
  std::memcpy(&claim, bytes.data(), sizeof(ClaimRecord));
  return ReadResult::kClaim;
}

bool CsvClaimReader::next_row(std::string& error, bool& failed) {
  failed = false;
  for (;;) {
    row_.clear();
    bool open = false;
    std::string_view line;
    bool ended = false;
    for (;;) {
      const LineInput::Result got = input_.next_line(line, ended);
      if (got == LineInput::Result::kEnd) {
        if (!open && row_.empty()) return false;
        if (open) {
          error = "the file ends inside a quoted value";
          failed = true;
          return false;
        }
        break;
      }
      if (got == LineInput::Result::kError) {
        error = std::string("read failed: ") + std::strerror(input_.error_number());
        failed = true;
        return false;
      }
      // Tested before the line is appended, so an unclosed quote cannot gather the rest of the
      // input into row_.
      if (got == LineInput::Result::kTooLong || row_.size() + line.size() > kMostCsvRowBytes) {
        error = "a row is longer than " + std::to_string(kMostCsvRowBytes) + " bytes" +
                (open ? "; a quoted value is not closed" : "");
        failed = true;
        return false;
      }
      if (open) {
        // The line end inside a quoted value is part of that value, so it is put back between the
        // joined lines.
        row_.push_back('\n');
      } else {
        row_line_ = line_ + 1;
      }
      ++line_;
      if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      row_.append(line);
      // The one row rule of every CSV reader: a quote opens or closes a quoted value.
      bool quote_left_open = false;
      std::size_t lines_inside = 0;
      find_csv_row_end(line.data(), line.data() + line.size(), quote_left_open, lines_inside);
      // Each line is scanned as if it began outside quotes, so an odd number of quotes flips the
      // state: `a,"b` opens the value and `c",d` on the next line closes it.
      if (quote_left_open) open = !open;
      if (!open) break;
    }
    // A lone CR is an empty line of a CR LF file; it is passed over but still counted in line_.
    if (!row_.empty() && row_ != "\r") return true;
  }
}

ReadResult CsvClaimReader::next(ClaimRecord& claim, std::string& error) {
  for (;;) {
    ClaimError fault;
    bool failed = false;
    const bool got = next_row(fault.error, failed);
    const auto refused = [&] {
      // number_ counts the claims already returned, so the row refused here is the one after them.
      error = header_read_ ? claim_fault(number_ + 1, row_line_, fault) : "header: " + fault.error;
      return ReadResult::kMalformed;
    };
    if (!got && !failed) return ReadResult::kEnd;
    if (failed || !split_csv_row(row_.data(), row_.data() + row_.size(), cells_, fault.error))
      return refused();
    if (!header_read_) {
      if (!read_csv_header(cells_, columns_, fault)) return refused();
      header_read_ = true;
      continue;
    }
    if (!claim_from_csv_row(cells_, columns_, claim, fault)) return refused();
    ++number_;
    return ReadResult::kClaim;
  }
}

}  // namespace quorvelin
