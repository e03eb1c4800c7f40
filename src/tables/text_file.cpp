/*
 * Turns text lines into blank-padded records of fixed length, working through one block buffer
 * held in the TextFile. After open_input succeeds, each read_next_record takes bytes between
 * `begin` and `end` and calls refill when the two meet, so a line may span several blocks. The
 * digest takes in whole blocks as they arrive, ahead of the lines handed out, so it covers the
 * full file once reading has reached its end.
 */
#include "tables/text_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records/regular_file.hpp"

namespace quorvelin {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

FileStatus status(const char* two) {
  FileStatus s;
  s.code[0] = two[0];
  s.code[1] = two[1];
  return s;
}

FileStatus open_failure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return status("35");
    case 0:  // opened, but not a regular file
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:  // a socket or a device without its driver
      return status("37");
    default:
      return status("30");
  }
}

// Reads more bytes into an empty buffer; false at the end of the file.
bool refill(TextFile& file, bool& failed) {
  for (;;) {
    ssize_t n = ::read(file.fd, file.buffer.data(), file.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      return false;
    }
    file.begin = 0;
    file.end = static_cast<std::size_t>(n);
    // Remembered so that later calls answer end of file without reading the descriptor again.
    if (n == 0) file.end_seen = true;
    file.digest.update(file.buffer.data(), file.end);
    return n > 0;
  }
}

}  // namespace

TextFile::~TextFile() {
  if (fd >= 0) ::close(fd);
}

FileStatus open_input(TextFile& file, const std::string& path) {
  file.problem.clear();
  // A second open is refused before anything is replaced, so the file already open keeps its
  // position.
  if (file.fd >= 0) return status("41");
  if (path.empty()) {
    file.problem = "no path is set";
    return status("35");
  }
  RegularFile opened = open_regular_file(path);
  if (opened.fd < 0) {
    file.problem = "the file " + opened.problem;
    return open_failure(opened.error);
  }
  file.fd = opened.fd;
  file.buffer.resize(kBufferSize);
  file.begin = file.end = 0;
  file.end_seen = false;
  file.lines_read = 0;
  return status("00");
}

FileStatus read_next_record(TextFile& file, char* record, std::size_t length) {
  file.problem.clear();
  if (file.fd < 0) return status("47");
  const std::size_t longest = length + kLineSlack;
  std::memset(record, ' ', length);
  std::size_t line_length = 0;
  char last = 0;
  bool got_line = false;
  for (;;) {
    if (file.begin == file.end) {
      bool failed = false;
      // At the end, a last line without a newline still leaves through the break and counts as a
      // record.
      if (file.end_seen || !refill(file, failed)) {
        if (failed) {
          file.problem = std::string("the file cannot be read: ") + std::strerror(errno);
          return status("30");
        }
        break;
      }
    }
    const char* from = file.buffer.data() + file.begin;
    std::size_t available = file.end - file.begin;
    const char* newline = static_cast<const char*>(std::memchr(from, '\n', available));
    std::size_t piece = newline ? static_cast<std::size_t>(newline - from) : available;
    // With length 10 and 8 characters already stored, a piece of 5 has room for 2; the rest is
    // only counted.
    if (line_length < length) {
      std::size_t room = length - line_length;
      std::memcpy(record + line_length, from, piece < room ? piece : room);
    }
    // Kept across refills, since a CR may end one block and its LF begin the next.
    if (piece > 0) last = from[piece - 1];
    line_length += piece;
    // Set even for an empty piece, so an empty line gives a blank record and not end of file.
    got_line = true;
    file.begin += newline ? piece + 1 : piece;
    if (line_length > longest) {
      file.problem = "line " + std::to_string(file.lines_read + 1) + " is longer than " +
                     std::to_string(longest) + " characters (a record has " +
                     std::to_string(length) + ")";
      return status("04");
    }
    if (newline) break;
  }
  if (!got_line) return status("10");
  ++file.lines_read;
  // A line written with CR LF ends the same as one with LF alone.
  if (last == '\r' && line_length <= length) record[line_length - 1] = ' ';
  return status("00");
}

FileStatus close_file(TextFile& file) {
  if (file.fd < 0) return status("42");
  int rc = ::close(file.fd);
  // Cleared even when close fails, so the destructor does not close the same number again.
  file.fd = -1;
  file.buffer = {};
  return status(rc == 0 ? "00" : "30");
}

}  // namespace quorvelin
