/*
 * Accepts a record by its length and last byte alone, and otherwise builds a refusal that adds the
 * likeliest cause it can see.
 */
#include "formats/record_checks.hpp"

#include <cstring>

#include "formats/column_values.hpp"

namespace quorvelin {

bool looks_like_csv_header(std::string_view start) {
  // A byte-order mark would otherwise become part of the first column's name and hide the match.
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const std::size_t comma = start.find(',');
  const std::size_t newline = start.find('\n');
  // Without a newline `newline` is npos, the largest value, so a header cut short still passes.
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
    // More than 650 bytes are here, so offset 650 exists.
    error += "its 651st byte is " + quoted_for_message(bytes.substr(650, 1)) +
             ", not the newline that ends a record; a record is 650 bytes and a newline";
    if (bytes.back() == '\r') {
      error += " (this one ends in CR LF)";
    } else if (const std::size_t nl = bytes.find('\n'); nl != std::string_view::npos) {
      // With a newline at offset 80, say, the words are "ends after 80 bytes".
      error += " (a line of this file ends after " + std::to_string(nl) + " bytes)";
    }
  }
  // Only record 1 can begin with a header.
  if (number == 1 && looks_like_csv_header(bytes)) error += "; it looks like CSV: use --from csv";
  return false;
}

}  // namespace quorvelin
