/*
 * Lends out free helpers by a count kept under a mutex, and splits a task between them and the
 * caller.
 */
#include "serve/helper_threads.hpp"

#include <latch>

namespace quorvelin {

std::size_t HelperThreads::reserve(std::size_t wanted) {
  std::lock_guard lock(mutex_);
  const std::size_t taken = wanted < free_ ? wanted : free_;
  free_ -= taken;
  return taken;
}

void HelperThreads::run(std::size_t helpers, const std::function<void(std::size_t)>& task) {
  std::latch ended(static_cast<std::ptrdiff_t>(helpers));
  for (std::size_t i = 1; i <= helpers; ++i)
    threads_.enqueue([&task, &ended, i] {
      task(i);
      ended.count_down();
    });
  task(0);
  // The queued tasks refer to `task` and `ended` on this stack, so returning earlier would leave
  // them dangling.
  ended.wait();
}

void HelperThreads::release(std::size_t helpers) {
  std::lock_guard lock(mutex_);
  free_ += helpers;
}

}  // namespace quorvelin
