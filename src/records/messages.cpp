/*
 * Turns two-character codes into text for display or storage. Return codes are looked up through
 * find_return_code, while file statuses are searched for in a constant table held here. A code
 * that matches nothing is not an error: each path falls back on a fixed text. The fixed-width
 * results go through one padding helper, and the 69 characters of a file-status message equal the
 * width of wk_file_error_text in FileErrorBlock.
 */
#include "records/messages.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "records/return_codes.hpp"

namespace quorvelin {
namespace {

struct FileStatusText {
  const char* status;
  const char* message;
};

// Entries 26 to 28 of the table are empty and match no status.
constexpr std::array<FileStatusText, 25> kTblFileStatus = {{
    {"00", "Successful file operation."},
    {"02", "Record found."},
    {"04", "The length of the record being processed is invalid."},
    {"05", "The referenced optional file is not present."},
    {"07", "This sequential file is a non-reel/unit medium."},
    {"10", "There is no next logical record, end of file."},
    {"14", "This relative file contains an invalid record number."},
    {"21", "This sequential file has encountered a sequence error."},
    {"22", "This indexed file has encountered a duplicate key."},
    {"23", "The record trying to be accessed is not found."},
    {"24", "This file has encountered a write boundary violation."},
    {"30", "An I/O error has been encountered."},
    {"34", "The I/O statement failed because of a boundary violation"},
    {"35", "File cannot be opened because it does not exist."},
    {"37", "File cannot be opened with the specified open mode."},
    {"38", "This file has been locked and cannot be opened."},
    {"39", "File attributes conflict with file description."},
    {"41", "Attempt made to open this already opened file."},
    {"42", "Attempt made to close this already closed file."},
    {"43", "Record cannot be deleted or rewritten without being read."},
    {"44", "Boundary violation exists - possibly on a write/rewrite."},
    {"46", "Sequential read: there is no next record to be read."},
    {"47", "Read or start attempted on this unopened file."},
    {"48", "Write attempted on this unopened file."},
    {"49", "Delete or rewrite attempted on this unopened file."},
}};

constexpr const char* kUnknownStatus = "An error has occured in this file.";

// Gives exactly `width` characters, because resize also cuts a text that is longer. "Record
// found." has 13 characters, so a width of 69 adds 56 blanks.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string_view return_code_text(const Unsigned<2>& rtc) {
  // Equal value of two digits: a code that is not two digits matches no entry.
  const ReturnCode* code = find_return_code(rtc);
  // A null pointer means no entry matched, so it is tested before the message is read.
  return code != nullptr ? code->message : kUndefinedCodeText;
}

std::string return_code_message(const Unsigned<2>& rtc) {
  return padded(return_code_text(rtc), 80);
}

// Exactly two bytes of `status` are read, so it needs no terminating zero, but the caller must
// supply both; the array parameter is really a pointer and its length is not checked.
std::string file_status_message(const char status[2]) {
  // The comparison is byte for byte, so two blanks or two zero bytes match no entry and get the
  // unknown-status text.
  for (const FileStatusText& entry : kTblFileStatus)
    if (std::memcmp(entry.status, status, 2) == 0) return padded(entry.message, 69);
  return padded(kUnknownStatus, 69);
}

}  // namespace quorvelin
