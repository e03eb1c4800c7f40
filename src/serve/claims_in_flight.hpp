#pragma once
// The claims being priced or answered across every request at once. An answer is many times the
// size of its claims, so many large requests together could take all memory: each request
// takes its claims from one bound before it is priced, and gives them back when it is done.

#include <atomic>
#include <cstddef>

namespace quorvelin {

class ClaimsInFlight {
 public:
  explicit ClaimsInFlight(std::size_t most) : most_(most) {}
  ClaimsInFlight(const ClaimsInFlight&) = delete;
  ClaimsInFlight& operator=(const ClaimsInFlight&) = delete;

  std::size_t most() const { return most_; }

  // Claims held for one request, given back when it ends however it ends.
  class Held {
   public:
    Held() = default;
    Held(ClaimsInFlight* bound, std::size_t claims) : bound_(bound), claims_(claims) {}
    Held(Held&& other) noexcept : bound_(other.bound_), claims_(other.claims_) {
      other.bound_ = nullptr;
    }
    Held& operator=(Held&& other) noexcept {
      std::swap(bound_, other.bound_);
      std::swap(claims_, other.claims_);
      return *this;
    }
    ~Held() {
      if (bound_ != nullptr) bound_->held_.fetch_sub(claims_);
    }

   private:
    ClaimsInFlight* bound_ = nullptr;
    std::size_t claims_ = 0;
  };

  // Takes `claims` from the bound; false, taking nothing, when they do not fit beside the
  // claims of the requests in flight.
  bool take(std::size_t claims, Held& held) {
    std::size_t now = held_.load();
    do {
      if (claims > most_ - now) return false;
    } while (!held_.compare_exchange_weak(now, now + claims));
    held = Held(this, claims);
    return true;
  }

 private:
  const std::size_t most_;
  std::atomic<std::size_t> held_{0};
};

}  // namespace quorvelin
