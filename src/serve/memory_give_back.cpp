/*
 * Trims the heap from a thread of its own once large requests have been quiet: large_request_ended
 * marks work pending and moves last_ on, and run waits out quiet_ from there.
 */
#include "serve/memory_give_back.hpp"

#include <malloc.h>

namespace quorvelin {

MemoryGiveBack::MemoryGiveBack(std::chrono::milliseconds quiet)
    : quiet_(quiet), thread_([this] { run(); }) {}

MemoryGiveBack::~MemoryGiveBack() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void MemoryGiveBack::large_request_ended() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
    last_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

void MemoryGiveBack::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return pending_ || stopping_; });
    if (stopping_) return;
    // Waits until no large request has ended for the quiet time.
    while (!stopping_ && changed_.wait_until(lock, last_ + quiet_) != std::cv_status::timeout) {
    }
    if (stopping_) return;
    // last_ may have moved on while the timed-out wait took the lock again; the rest is then
    // waited out.
    if (std::chrono::steady_clock::now() < last_ + quiet_) continue;
    pending_ = false;
    lock.unlock();
    malloc_trim(0);
    lock.lock();
  }
}

}  // namespace quorvelin
