#include "serve/helper_threads.hpp"

#include <latch>

namespace quorvelin {

HelperThreads::HelperThreads(std::size_t count) : free_(count) {
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

HelperThreads::~HelperThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::size_t HelperThreads::reserve(std::size_t wanted) {
  std::lock_guard lock(mutex_);
  const std::size_t taken = wanted < free_ ? wanted : free_;
  free_ -= taken;
  return taken;
}

void HelperThreads::run(std::size_t helpers, const std::function<void(std::size_t)>& task) {
  std::latch ended(static_cast<std::ptrdiff_t>(helpers));
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 1; i <= helpers; ++i)
      tasks_.emplace_back([&task, &ended, i] {
        task(i);
        ended.count_down();
      });
  }
  ready_.notify_all();
  task(0);
  ended.wait();
  std::lock_guard lock(mutex_);
  free_ += helpers;
}

void HelperThreads::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !tasks_.empty() || stopping_; });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace quorvelin
