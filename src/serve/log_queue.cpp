/*
 * Moves log lines from the threads that call write to one writer thread, through a queue bounded
 * in bytes. The State is shared by pointer, so a detached writer can go on using it after the
 * LogQueue is gone. Its mutex guards the queue and the counters; work wakes the writer, and
 * written wakes flush, which compares the two totals.
 */
#include "serve/log_queue.hpp"

#include <chrono>
#include <deque>
#include <mutex>

#include "records/write_all.hpp"

namespace quorvelin {

struct LogQueue::State {
  int fd = -1;
  std::size_t most_bytes = 0;
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable written;
  std::deque<std::string> lines;
  std::size_t bytes = 0;
  std::size_t dropped = 0;
  std::size_t queued_total = 0;  // lines taken in so far, and written so far
  std::size_t written_total = 0;
  bool stopping = false;
};

namespace {

void write_lines(const std::shared_ptr<LogQueue::State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->work.wait(
        lock, [&] { return !state->lines.empty() || state->dropped > 0 || state->stopping; });
    if (state->lines.empty() && state->dropped == 0) return;
    std::string text;
    // A notice of dropped lines on its own is not counted as written, or written_total would run
    // ahead and flush could return early.
    const bool queued_line = !state->lines.empty();
    if (queued_line) {
      text = std::move(state->lines.front());
      state->lines.pop_front();
      state->bytes -= text.size();
    }
    // Said once the queue has drained, after the lines that were kept.
    if (state->lines.empty() && state->dropped > 0) {
      text.append("quorvelin serve: " + std::to_string(state->dropped) +
                  " log lines were dropped while the log was not read\n");
      state->dropped = 0;
    }
    // The write may block, so the lock is let go and callers can still queue lines.
    lock.unlock();
    write_all(state->fd, text);
    lock.lock();
    if (queued_line) ++state->written_total;
    state->written.notify_all();
  }
}

}  // namespace

LogQueue::LogQueue(int fd, std::size_t most_bytes) : state_(std::make_shared<State>()) {
  state_->fd = fd;
  state_->most_bytes = most_bytes;
  writer_ = std::thread([state = state_] { write_lines(state); });
}

LogQueue::~LogQueue() {
  const bool written = flush(3);
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->work.notify_all();
  // A writer stuck on a reader that never reads is left to end with the process.
  if (written)
    writer_.join();
  else
    writer_.detach();
}

void LogQueue::write(std::string lines) {
  {
    std::lock_guard lock(state_->mutex);
    // A text that lands exactly on the bound still fits: with 1000 allowed and 990 queued, 10
    // bytes go in and 11 are dropped.
    if (state_->bytes + lines.size() > state_->most_bytes) {
      ++state_->dropped;
      return;
    }
    state_->bytes += lines.size();
    state_->lines.push_back(std::move(lines));
    ++state_->queued_total;
  }
  state_->work.notify_one();
}

bool LogQueue::flush(int seconds) {
  std::unique_lock lock(state_->mutex);
  // Fixed at the start, so lines queued during the wait do not lengthen it.
  const std::size_t goal = state_->queued_total;
  return state_->written.wait_for(lock, std::chrono::seconds(seconds),
                                  [&] { return state_->written_total >= goal; });
}

}  // namespace quorvelin
