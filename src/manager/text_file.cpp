/*
 * Reads a text file as fixed-length, blank-padded records, one per line, and answers opening,
 * reading and closing with a two-character status. open_input has to succeed first: without an
 * open descriptor, read_next_record answers "47" and close_file "42". The calls share that
 * descriptor and the unread bytes of the buffer, which lie from begin up to end.
 */
#include "manager/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    case EACCES:
    case EPERM:
    case EISDIR:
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
    // Remembered, so a last line without a newline still gives "00" and the next call gives "10"
    // without reading again.
    if (n == 0) file.end_seen = true;
    return n > 0;
  }
}

}  // namespace

TextFile::~TextFile() {
  if (fd >= 0) ::close(fd);
}

FileStatus open_input(TextFile& file, const std::string& path) {
  if (file.fd >= 0) return status("41");
  if (path.empty()) return status("35");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return open_failure(errno);
  struct stat st;
  // Opening a directory read-only succeeds, so it is refused here, before file takes the
  // descriptor.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return status("37");
  }
  file.fd = fd;
  file.buffer.resize(kBufferSize);
  file.begin = file.end = 0;
  file.end_seen = false;
  return status("00");
}

FileStatus read_next_record(TextFile& file, char* record, std::size_t length) {
  if (file.fd < 0) return status("47");
  std::memset(record, ' ', length);
  std::size_t line_length = 0;
  char last = 0;
  bool got_line = false;
  for (;;) {
    if (file.begin == file.end) {
      bool failed = false;
      if (file.end_seen || !refill(file, failed)) {
        if (failed) return status("30");
        break;
      }
    }
    const char* from = file.buffer.data() + file.begin;
    std::size_t available = file.end - file.begin;
    const char* newline = static_cast<const char*>(std::memchr(from, '\n', available));
    std::size_t piece = newline ? static_cast<std::size_t>(newline - from) : available;
    // Bytes past length are dropped but still counted and consumed: with length 5, "ABCDEFG" fills
    // "ABCDE" and the next call starts on the following line.
    if (line_length < length) {
      std::size_t room = length - line_length;
      std::memcpy(record + line_length, from, piece < room ? piece : room);
    }
    // An empty piece leaves last alone, so a CR that ended one buffer is still known when its LF
    // opens the next.
    if (piece > 0) last = from[piece - 1];
    line_length += piece;
    got_line = true;
    file.begin += newline ? piece + 1 : piece;
    if (newline) break;
  }
  if (!got_line) return status("10");
  // A line written with CR LF ends the same as one with LF alone.
  if (last == '\r' && line_length <= length) record[line_length - 1] = ' ';
  return status("00");
}

FileStatus close_file(TextFile& file) {
  if (file.fd < 0) return status("42");
  int rc = ::close(file.fd);
  // Cleared even when the close fails, so the destructor cannot close a number the system may have
  // given out again.
  file.fd = -1;
  file.buffer = {};
  return status(rc == 0 ? "00" : "30");
}

}  // namespace quorvelin
