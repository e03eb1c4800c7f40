#pragma once
// A request body handed over while it still arrives: the connection reads it in order into
// text that has the body's whole length from the start, and its reader waits for the bytes it
// needs. No byte past those arrived is read, so the two never touch the same bytes.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvelin {

class ArrivingBody {
 public:
  // `text` has the body's length; its first `arrived` bytes are there.
  ArrivingBody(std::string text, std::size_t arrived);
  ArrivingBody(const ArrivingBody&) = delete;
  ArrivingBody& operator=(const ArrivingBody&) = delete;

  struct Arrived {
    std::size_t bytes;  // may be read
    bool whole;         // the body is all there
    bool cut_off;       // it will never be: the connection failed or timed out
  };
  // The body's whole length; only the bytes arrived may be read.
  std::string_view text() const { return text_; }
  // Once more than `have` bytes are there, the body is whole or cut off, or `patience` ends.
  Arrived wait_beyond(std::size_t have, std::chrono::steady_clock::time_point patience);
  // Once the body is whole (true) or cut off.
  bool wait_whole();

  // The connection's side: where the next bytes go, and what came.
  char* room() { return text_.data(); }
  void arrived(std::size_t bytes);  // the first `bytes` are there
  void cut_off();
  // The text, once the reading and the reader are done with it, for the next body's room.
  std::string take_text() { return std::move(text_); }

 private:
  std::string text_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t arrived_;
  bool cut_off_ = false;
};

}  // namespace quorvelin
