#pragma once
// A number of something shared by every request at once (claims in flight, pricing threads):
// each request takes its part before it works and gives it back when it is done, however it
// ends.

#include <atomic>
#include <cstddef>
#include <utility>

namespace quorvelin {

class SharedBound {
 public:
  explicit SharedBound(std::size_t most) : most_(most) {}
  SharedBound(const SharedBound&) = delete;
  SharedBound& operator=(const SharedBound&) = delete;

  std::size_t most() const { return most_; }

  // What one request holds, given back when it ends.
  class Held {
   public:
    Held() = default;
    Held(Held&& other) noexcept
        : bound_(std::exchange(other.bound_, nullptr)), count_(other.count_) {}
    Held& operator=(Held&& other) noexcept {
      std::swap(bound_, other.bound_);
      std::swap(count_, other.count_);
      return *this;
    }
    ~Held() {
      if (bound_ != nullptr) bound_->held_.fetch_sub(count_);
    }
    std::size_t count() const { return count_; }

   private:
    friend class SharedBound;
    SharedBound* bound_ = nullptr;
    std::size_t count_ = 0;
  };

  // Takes `count` more for `held`; false, taking nothing more, when they do not fit beside what
  // the other requests hold.
  bool take(std::size_t count, Held& held) { return take_some(count, count, held) == count; }
  // Takes as many as fit of `wanted` more for `held`; how many.
  std::size_t take_up_to(std::size_t wanted, Held& held) { return take_some(0, wanted, held); }

 private:
  std::size_t take_some(std::size_t least, std::size_t wanted, Held& held) {
    std::size_t now = held_.load();
    std::size_t taken = 0;
    do {
      taken = std::min(wanted, most_ - now);
      if (taken < least) return 0;
    } while (!held_.compare_exchange_weak(now, now + taken));
    if (held.bound_ != this) {
      held = Held();
      held.bound_ = this;
    }
    held.count_ += taken;
    return taken;
  }

  const std::size_t most_;
  std::atomic<std::size_t> held_{0};
};

// The claims being priced or answered across every request. An answer is many times the size of
// its claims, so many large requests together could take all memory: each request takes its
// claims from one bound before they are priced.
using ClaimsInFlight = SharedBound;
// The threads that large requests price with besides their own, across every request, so that
// many large requests together start no more threads than the machine has cores.
using PricingThreads = SharedBound;

}  // namespace quorvelin
