#pragma once
// The room of large request bodies, kept for the next ones while they keep coming: fresh room
// costs a page fault for each page first written, more than the body's own transfer. What no
// body has used for a moment is let go, so that after a burst the service is back to its size.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace quorvelin {

class BodyRoom {
 public:
  using Clock = std::chrono::steady_clock;

  // Empty room for a body of `bytes`: kept room large enough, or fresh room.
  std::string take(std::size_t bytes);
  // A body that has been handled: its room is kept for the next, a few bodies' at most.
  void give_back(std::string body, Clock::time_point now);
  // Lets go of the room no body has used since `since`; whether some is still kept.
  bool let_go_unused(Clock::time_point since);

 private:
  struct Kept {
    std::string room;
    Clock::time_point since;
  };
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

}  // namespace quorvelin
