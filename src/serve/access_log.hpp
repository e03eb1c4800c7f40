#pragma once
// One line per request on standard error: time, method, path, status and microseconds.

#include <chrono>
#include <string>
#include <string_view>

namespace quorvelin {

// "2026-12-22T08:34:30.123456Z POST /v1/price 200 153us". Bytes of the path that are not
// printable are written as \xHH, so a request cannot forge a line of the log.
std::string access_log_line(std::chrono::system_clock::time_point when, std::string_view method,
                            std::string_view path, int status, long long micros);

// `text` with bytes that are not printable written as \xHH.
std::string printable(std::string_view text);

// Writes a line in one call, so lines of threads do not interleave.
void write_log_line(const std::string& line);

}  // namespace quorvelin
