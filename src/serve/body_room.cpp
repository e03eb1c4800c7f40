/*
 * Keeps emptied strings for their capacity and hands them out again, under one mutex.
 */
#include "serve/body_room.hpp"

#include <algorithm>

#include "serve/large_pages.hpp"

namespace quorvelin {
namespace {

constexpr std::size_t kKeptBodies = 4;

}  // namespace

std::string BodyRoom::take(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    const auto fits = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const Kept& kept) { return kept.room.capacity() >= bytes; });
    if (fits != kept_.end()) {
      // The string is moved out first, because the erase invalidates the iterator.
      std::string room = std::move(fits->room);
      kept_.erase(fits);
      return room;
    }
  }
  // Fresh room is reserved after the lock is released, so other threads need not wait for it.
  std::string room;
  reserve_in_large_pages(room, bytes);
  return room;
}

void BodyRoom::give_back(std::string body, Clock::time_point now) {
  body.clear();
  std::lock_guard lock(mutex_);
  if (kept_.size() == kKeptBodies) {
    // The smallest room goes, so that what is kept serves the largest bodies.
    const auto smallest = std::min_element(
        kept_.begin(), kept_.end(),
        [](const Kept& a, const Kept& b) { return a.room.capacity() < b.room.capacity(); });
    // With rooms of 8, 16, 16 and 32 MB kept, a 4 MB body is dropped here, while one of 20 MB
    // replaces the 8.
    if (smallest->room.capacity() >= body.capacity()) return;
    kept_.erase(smallest);
  }
  kept_.push_back({std::move(body), now});
}

bool BodyRoom::let_go_unused(Clock::time_point since) {
  std::lock_guard lock(mutex_);
  std::erase_if(kept_, [&](const Kept& kept) { return kept.since < since; });
  return !kept_.empty();
}

}  // namespace quorvelin
