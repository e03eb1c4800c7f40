#pragma once
// Where the service listens: "ADDR:PORT", an IPv4 address, "localhost" or "[IPv6]".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelin {

struct ListenAddress {
  std::string host;  // as the socket layer takes it, without brackets
  int port = 0;      // 0: any free port
};

// Nothing when `text` is not ADDR:PORT with a port of 0 to 65535.
std::optional<ListenAddress> parse_listen_address(std::string_view text);

// True for addresses that only this machine can reach: 127.0.0.0/8, ::1 and "localhost".
bool is_loopback(const ListenAddress& address);

// Whether a request's Host header names this machine: a loopback address (127.0.0.0/8, [::1]),
// localhost, or one of `allowed` (names given for a reverse proxy), with any port or none.
bool host_is_local_or_allowed(std::string_view host, const std::vector<std::string>& allowed);

}  // namespace quorvelin
