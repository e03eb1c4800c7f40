#pragma once
// Memory freed by large requests goes back to the system once they have stopped coming for a
// moment: a burst reuses what the requests before it freed rather than taking fresh pages for
// each one, and after it the service is back to its size.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvelin {

class MemoryGiveBack {
 public:
  explicit MemoryGiveBack(std::chrono::milliseconds quiet = std::chrono::seconds(1));
  ~MemoryGiveBack();
  MemoryGiveBack(const MemoryGiveBack&) = delete;
  MemoryGiveBack& operator=(const MemoryGiveBack&) = delete;

  // A large request has ended: what it freed is given back once `quiet` has passed without
  // another.
  void large_request_ended();

 private:
  void run();

  const std::chrono::milliseconds quiet_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point last_;
  std::thread thread_;  // started last, ended first
};

}  // namespace quorvelin
