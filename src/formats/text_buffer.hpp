#pragma once
// Output text of claims gathered in a buffer on the stack and added to the output string in
// one step: a claim's values are written at a pointer with no test of the string's size for
// each of its some hundred values.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace quorvelin {

class TextBuffer {
 public:
  explicit TextBuffer(std::string& out) : out_(out) {}
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  ~TextBuffer() { flush(); }

  // Where the next bytes go, with room for at least `n` of them (at most kBytes).
  char* room(std::size_t n) {
    if (n > static_cast<std::size_t>(bytes_ + kBytes - at_)) flush();
    if (n > kBytes) throw std::length_error("more text at once than a claim's buffer holds");
    return at_;
  }
  // The bytes up to `end` (from the last room()) are written.
  void done(char* end) { at_ = end; }
  // Takes back the last byte written when it is `c` (the comma after an object's last member).
  void drop_last(char c) {
    if (at_ > bytes_) {
      if (at_[-1] == c) --at_;
    } else if (!out_.empty() && out_.back() == c) {
      out_.pop_back();
    }
  }
  void flush() {
    out_.append(bytes_, static_cast<std::size_t>(at_ - bytes_));
    at_ = bytes_;
  }

  // A claim's columns with their keys, every value in the raw form, take less than half of it.
  static constexpr std::size_t kBytes = 32768;

 private:
  std::string& out_;
  char bytes_[kBytes];
  char* at_ = bytes_;
};

}  // namespace quorvelin
