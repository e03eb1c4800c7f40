/*
 * Hands out views into one buffer filled from a file descriptor, so neither lines nor byte blocks
 * are copied out. The bytes from begin_ to end_ are read but not yet handed out; next_line and
 * next_bytes both take from there, and when that is too little they compact the buffer, then read
 * more behind end_.
 */
#include "formats/byte_streams.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvelin {

LineInput::LineInput(int fd, std::size_t buffer_size)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)), size_(buffer_size) {}

LineInput::Result LineInput::next_line(std::string_view& line, bool& ended_by_newline) {
  std::size_t scanned = begin_;
  for (;;) {
    char* base = buffer_.get();
    if (const void* nl = std::memchr(base + scanned, '\n', end_ - scanned)) {
      const std::size_t at = static_cast<const char*>(nl) - base;
      line = std::string_view(base + begin_, at - begin_);
      begin_ = at + 1;
      ended_by_newline = true;
      return Result::kLine;
    }
    scanned = end_;
    if (end_seen_) {
      if (begin_ == end_) return Result::kEnd;
      line = std::string_view(base + begin_, end_ - begin_);
      begin_ = end_;
      ended_by_newline = false;
      return Result::kLine;
    }
    // Must come before compact, which sets begin_ to 0, so that the search resumes at the newly
    // read bytes: with begin_ 100 and end_ 160, scanned goes from 160 to 60.
    scanned -= begin_;
    compact();
    // A full buffer has to stop here: read would be asked for 0 bytes, and its 0 would pass for
    // the end of input.
    if (end_ == size_) {
      line = std::string_view(base, end_);
      return Result::kTooLong;
    }
    if (!read_more()) return Result::kError;
  }
}

LineInput::Result LineInput::next_bytes(std::size_t count, std::string_view& bytes) {
  for (;;) {
    if (end_ - begin_ >= count || end_seen_) {
      const std::size_t n = std::min(count, end_ - begin_);
      if (n == 0) return Result::kEnd;
      bytes = std::string_view(buffer_.get() + begin_, n);
      begin_ += n;
      return Result::kLine;
    }
    compact();
    if (!read_more()) return Result::kError;
  }
}

void LineInput::compact() {
  if (begin_ == 0) return;
  std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
}

bool LineInput::read_more() {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.get() + end_, size_ - end_);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (n == 0) end_seen_ = true;
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

}  // namespace quorvelin
