#pragma once
// Threads that help price large bodies, started once for the service and shared by every
// request: a request takes those that are free, so their number never grows, and the memory
// each one works with is used again by the next body.

#include <cstddef>
#include <functional>
#include <mutex>

#include "serve/bounded_task_queue.hpp"

namespace quorvelin {

class HelperThreads {
 public:
  explicit HelperThreads(std::size_t count) : free_(count), threads_(count, count) {}
  ~HelperThreads() { threads_.shutdown(); }
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Keeps up to `wanted` free helpers for the caller; returns how many. The caller gives
  // every one back with `release`, whether or not it ran them.
  std::size_t reserve(std::size_t wanted);
  void release(std::size_t helpers);
  // Runs task(0) on the calling thread and task(1) ... task(helpers) on as many reserved
  // helpers, and returns when all have ended.
  void run(std::size_t helpers, const std::function<void(std::size_t)>& task);

 private:
  std::mutex mutex_;
  std::size_t free_;
  BoundedTaskQueue threads_;  // never more tasks than threads: each starts at once
};

}  // namespace quorvelin
