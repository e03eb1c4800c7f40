#pragma once
// Large-buffer input by lines and whole-buffer output on file descriptors, for claim files.
// Output is written whole by write_all.

#include <cstddef>
#include <memory>
#include <string_view>

#include "records/write_all.hpp"

namespace quorvelin {

class LineInput {
 public:
  enum class Result { kLine, kEnd, kTooLong, kError };

  LineInput(int fd, std::size_t buffer_size);
  // The next line without its newline; `ended_by_newline` is false for a last line that the
  // file ends without. The view lasts until the next call. kTooLong: no newline within the
  // buffer; `line` then holds the buffer's bytes.
  Result next_line(std::string_view& line, bool& ended_by_newline);
  // The next `count` bytes (count at most the buffer's size), fewer only at the end of the
  // input; kEnd when none is left.
  Result next_bytes(std::size_t count, std::string_view& bytes);
  int error_number() const { return error_; }

 private:
  void compact();  // moves the bytes not handed out to the buffer's start
  bool read_more();

  int fd_;
  std::unique_ptr<char[]> buffer_;  // not cleared: only bytes read in are looked at
  std::size_t size_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool end_seen_ = false;
  int error_ = 0;
};

}  // namespace quorvelin
