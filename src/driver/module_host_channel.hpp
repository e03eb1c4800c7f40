#pragma once
// Whole messages over a module host's socket: sent without SIGPIPE when the other end is gone,
// and received in full or not at all, by a deadline when one is given.

#include <chrono>
#include <cstddef>
#include <optional>

namespace quorvelin {

using ModuleHostClock = std::chrono::steady_clock;

// False when the other end is gone or the socket failed.
bool send_whole(int fd, const void* data, std::size_t size);

enum class Received { kWhole, kClosed, kTimedOut, kFailed };

// kClosed: the other end closed before the whole message came (nothing of it, or a part).
Received receive_whole(int fd, void* data, std::size_t size,
                       std::optional<ModuleHostClock::time_point> deadline = std::nullopt);

}  // namespace quorvelin
