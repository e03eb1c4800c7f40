#include "driver/module_host_channel.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace quorvelin {

bool send_whole(int fd, const void* data, std::size_t size) {
  const char* from = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t sent = ::send(fd, from, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    from += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

Received receive_whole(int fd, void* data, std::size_t size,
                       std::optional<ModuleHostClock::time_point> deadline) {
  char* to = static_cast<char*>(data);
  while (size > 0) {
    if (deadline) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*deadline - ModuleHostClock::now());
      if (left.count() <= 0) return Received::kTimedOut;
      pollfd ready{fd, POLLIN, 0};
      const int polled =
          ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
      if (polled < 0 && errno == EINTR) continue;
      if (polled < 0) return Received::kFailed;
      if (polled == 0) return Received::kTimedOut;
    }
    const ssize_t got = ::recv(fd, to, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == ECONNRESET ? Received::kClosed : Received::kFailed;
    if (got == 0) return Received::kClosed;
    to += got;
    size -= static_cast<std::size_t>(got);
  }
  return Received::kWhole;
}

}  // namespace quorvelin
