#pragma once
// Line-sequential input of the reference files: open by path, read the next line as a
// fixed-length record, close. Every operation answers with a two-character file status.

#include <cstddef>
#include <string>
#include <vector>

#include "tables/file_digest.hpp"

namespace quorvelin {

// Characters a line may run past its record (trailing blanks, notes) before it is refused.
constexpr std::size_t kLineSlack = 1024;

struct FileStatus {
  char code[2] = {'0', '0'};

  bool is(const char* two) const { return code[0] == two[0] && code[1] == two[1]; }
};

// "00" success, "04" a line far longer than its record, "10" end of file, "30" I/O error,
// "35" no such file, "37" cannot be opened for input (no permission, or not a regular file:
// a folder, a device, a FIFO), "42" close of a file that is not open, "47" read of a file
// that is not open.
struct TextFile {
  int fd = -1;
  std::vector<char> buffer;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool end_seen = false;
  std::size_t lines_read = 0;
  Sha256 digest;  // of every byte read from the file, as it is read
  // Why the last operation failed, in words, beyond its status ("the file is a FIFO (named
  // pipe), not a regular file", "line 12 is longer than ..."); empty after a success.
  std::string problem;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();
};

FileStatus open_input(TextFile& file, const std::string& path);
// Fills `record` with the next line: characters beyond `length` are not read, a shorter line
// is filled with blanks, the newline (and a carriage return before it) is not part of it.
// A line longer than `length` plus kLineSlack is no record of this file: status "04", and
// the read stops there rather than reading on through a file without line ends.
FileStatus read_next_record(TextFile& file, char* record, std::size_t length);
FileStatus close_file(TextFile& file);

}  // namespace quorvelin
