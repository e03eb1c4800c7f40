#pragma once
// A progress line on a terminal's standard error, for long runs: percent done, claims per
// second and time left, redrawn at most a few times a second and cleared at the end.

#include <chrono>
#include <cstddef>

namespace quorvelin {

class ProgressLine {
 public:
  // Shown only when standard error is a terminal, not under CI, and the input is a regular
  // file of more than a few megabytes (`input_bytes`, 0 when not a regular file).
  static bool wanted(std::size_t input_bytes, bool quiet);

  ProgressLine(int fd, std::size_t input_bytes);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void advance(std::size_t bytes_done, std::size_t claims_done);

 private:
  int fd_;
  std::size_t total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_;
  bool shown_ = false;
};

}  // namespace quorvelin
