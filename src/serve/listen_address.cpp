/*
 * Reads the address the service is to listen on, and judges whether an address or a request's Host
 * header names this machine. It works on the text alone: numeric addresses go through inet_pton,
 * and localhost is known by its name, with no lookup. host_is_local_or_allowed relies on
 * host_name_of to split off the port and refuse an empty name.
 */
#include "serve/listen_address.hpp"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>

#include "serve/http_exchange.hpp"

namespace quorvelin {

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
  // The last colon splits, so "[::1]:8017" gives "[::1]" and "8017"; a colon at 0 means no host,
  // and refusing it keeps host.front() valid below.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  int number = -1;
  // "80x" stops at the x, short of the end, and is refused, as are "-1" and "70000" by the range.
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number < 0 ||
      number > 65535)
    return std::nullopt;
  return ListenAddress{std::string(host), number};
}

bool is_loopback(const ListenAddress& address) {
  if (address.host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, address.host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

namespace {

// The name of a Host header without its port: "[::1]:8017" -> "::1", "Example:80" -> "Example".
std::optional<std::string> host_name_of(std::string_view host) {
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!port.empty() && port.front() != ':') return std::nullopt;
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  // An IPv6 address without brackets fails here: "::1" splits at its first colon, leaving ":1"
  // where digits are needed.
  if (!port.empty())
    for (char ch : port.substr(1))
      if (ch < '0' || ch > '9') return std::nullopt;
  if (host.empty()) return std::nullopt;
  return std::string(host);
}

}  // namespace

bool host_is_local_or_allowed(std::string_view host, const std::vector<std::string>& allowed) {
  const std::optional<std::string> name = host_name_of(host);
  if (!name) return false;
  in6_addr v6{};
  // host has a first character here, since host_name_of gives nothing for an empty one. Brackets
  // admit only ::1, not a name from allowed.
  if (host.front() == '[')
    return inet_pton(AF_INET6, name->c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  in_addr v4{};
  if (inet_pton(AF_INET, name->c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (same_name(*name, "localhost")) return true;
  for (const std::string& other : allowed)
    if (same_name(*name, other)) return true;
  return false;
}

}  // namespace quorvelin
