#pragma once
// What the fuzz targets share: an input handed over as a file without touching the disk, and
// checks that stop the run naming the rule that was broken.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace quorvelin::fuzz {

[[noreturn]] inline void broken(const char* rule, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s: %s\n", rule, detail.c_str());
  std::abort();
}

// The detail is only built when the rule is broken.
#define QUORVELIN_FUZZ_CHECK(holds, rule, detail)          \
  do {                                                     \
    if (!(holds)) ::quorvelin::fuzz::broken(rule, detail); \
  } while (0)

inline bool all_digits(std::string_view chars) {
  for (char c : chars)
    if (c < '0' || c > '9') return false;
  return true;
}

// Bytes as they may be shown in a message.
inline std::string shown(std::string_view chars) {
  std::string text;
  for (unsigned char c : chars) {
    if (c >= ' ' && c <= '~') {
      text.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return "\"" + text + "\"";
}

// Guard bytes on both sides of an area: a write past either end changes them.
template <typename Area>
struct Guarded {
  static constexpr unsigned char kGuard = 0xA5;
  unsigned char before[64];
  Area area;
  unsigned char after[64];

  void arm() {
    std::memset(before, kGuard, sizeof before);
    std::memset(after, kGuard, sizeof after);
  }
  void check_guards(const char* name) const {
    for (std::size_t i = 0; i < sizeof before; ++i) {
      QUORVELIN_FUZZ_CHECK(before[i] == kGuard, "nothing is written before an area", name);
      QUORVELIN_FUZZ_CHECK(after[i] == kGuard, "nothing is written past the end of an area", name);
    }
  }
};

// A file in memory, reached by path through /proc, so a loader that opens by path reads it.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0) broken("memfd_create", name);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  void assign(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(fd_, 0) != 0) broken("ftruncate", path());
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) broken("pwrite", path());
      done += static_cast<std::size_t>(n);
    }
  }
  void assign(std::string_view bytes) {
    assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  // Everything the file holds now.
  std::string contents() const {
    std::string bytes;
    char block[1 << 16];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, block, sizeof block, at);
      if (n < 0) broken("pread", path());
      if (n == 0) return bytes;
      bytes.append(block, static_cast<std::size_t>(n));
      at += n;
    }
  }
  // A descriptor of its own, reading from the first byte.
  int open_for_reading() const {
    const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) broken("open", path());
    return fd;
  }

 private:
  int fd_;
};

// What std::cerr receives while it lives.
class CapturedErrors {
 public:
  CapturedErrors() : was_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(was_); }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;
  std::string str() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* was_;
};

}  // namespace quorvelin::fuzz
