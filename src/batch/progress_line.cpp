/*
 * Draws one self-overwriting status line for a long run. Each advance redraws it from the time
 * elapsed and the share of bytes done, unless the last drawing is too recent, and the destructor
 * wipes it.
 */
#include "batch/progress_line.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quorvelin {
namespace {

// 8 << 20 is 8,388,608 bytes; an input of exactly that size gets no line.
constexpr std::size_t kSmallestShownInput = std::size_t{8} << 20;
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

void put(int fd, const char* text, int size) {
  if (size > 0 && ::write(fd, text, static_cast<std::size_t>(size)) < 0) {
    // A progress line that cannot be drawn is no reason to stop pricing.
  }
}

}  // namespace

bool ProgressLine::wanted(std::size_t input_bytes, bool quiet) {
  // A CI variable that is set but empty counts as not set.
  const char* ci = std::getenv("CI");
  return !quiet && input_bytes > kSmallestShownInput && ::isatty(STDERR_FILENO) == 1 &&
         (ci == nullptr || *ci == '\0');
}

ProgressLine::ProgressLine(int fd, std::size_t input_bytes)
    : fd_(fd), total_(input_bytes), start_(std::chrono::steady_clock::now()), drawn_(start_) {}

ProgressLine::~ProgressLine() {
  // Nothing is sent if no line was drawn. The 4 is the byte count of the sequence: carriage
  // return, escape, [ and K.
  if (shown_) put(fd_, "\r\033[K", 4);
}

void ProgressLine::advance(std::size_t bytes_done, std::size_t claims_done) {
  const auto now = std::chrono::steady_clock::now();
  // The drawing time starts out as the start time, so a run shorter than 250 ms draws nothing.
  if (now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double share =
      total_ > 0 ? static_cast<double>(bytes_done) / static_cast<double>(total_) : 0;
  // Assumes the rest goes at the average pace so far: 10 s for a share of 0.25 gives 10 * 0.75 /
  // 0.25 = 30 s left. A share of 0 shows 0 rather than dividing by it.
  const double left = share > 0 ? seconds * (1 - share) / share : 0;
  char line[128];
  const int size =
      std::snprintf(line, sizeof line, "\r\033[K%3.0f%%  %.0f claims per second  %.0f s left",
                    share * 100, seconds > 0 ? claims_done / seconds : 0, left);
  put(fd_, line, size);
  shown_ = true;
}

}  // namespace quorvelin
