#pragma once
// One line per request in the service's log: time, caller, method, path, status, bytes sent,
// microseconds and request id.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvelin {

struct AccessEntry {
  std::string_view client;  // address:port of the caller
  std::string_view method;
  std::string_view path;
  int status = 0;
  bool cut = false;       // the answer was not sent whole (the caller left, or the service stopped)
  std::size_t bytes = 0;  // bytes of the answer sent, its head included
  long long micros = 0;   // from the first byte of the request to the last of the answer
  std::string_view id;    // the request id
};

// "2026-12-22T08:34:30.123456Z 127.0.0.1:40312 POST /v1/price 200 2817B 153us id=7f3a-1"; an
// answer cut off shows "cut" for its status. Bytes of the path that are not printable are
// written as \xHH, so a request cannot forge a line of the log.
std::string access_log_line(std::chrono::system_clock::time_point when, const AccessEntry& entry);

// `text` with bytes that are not printable written as \xHH.
std::string printable(std::string_view text);

}  // namespace quorvelin
