/*
 * Lets one thread fill a body while another waits for it. The mutex guards only the count and the
 * cut-off flag; the text itself is kept apart by that count.
 */
#include "serve/arriving_body.hpp"

namespace quorvelin {

ArrivingBody::ArrivingBody(std::string text, std::size_t arrived)
    : text_(std::move(text)), arrived_(arrived) {}

ArrivingBody::Arrived ArrivingBody::wait_beyond(std::size_t have,
                                                std::chrono::steady_clock::time_point patience) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, patience,
                      [&] { return arrived_ > have || arrived_ == text_.size() || cut_off_; });
  return {arrived_, arrived_ == text_.size(), cut_off_};
}

bool ArrivingBody::wait_whole() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return arrived_ == text_.size() || cut_off_; });
  return !cut_off_;
}

void ArrivingBody::arrived(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    arrived_ = bytes;
  }
  changed_.notify_all();
}

void ArrivingBody::cut_off() {
  {
    std::lock_guard lock(mutex_);
    // A body already whole stays whole, so a connection that fails afterwards does not turn
    // wait_whole's answer to false.
    if (arrived_ == text_.size()) return;
    cut_off_ = true;
  }
  changed_.notify_all();
}

}  // namespace quorvelin
