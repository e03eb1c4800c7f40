/*
 * Builds one log line as text and leaves the writing of it to the caller. The time is formatted in
 * UTC, and the caller's strings pass through append_printable, so blanks separate fields and never
 * occur inside one.
 */
#include "serve/access_log.hpp"

#include <cstdio>
#include <ctime>

namespace quorvelin {
namespace {

// Blanks and backslashes are escaped too: "a b" becomes a\x20b, and a literal backslash cannot be
// mistaken for an escape.
void append_printable(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : text) {
    // Without the cast a byte above 0x7F could be negative and index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (c > 0x20 && c < 0x7F && c != '\\') {
      out.push_back(ch);
    } else {
      out.append("\\x");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  append_printable(out, text);
  return out;
}

std::string access_log_line(std::chrono::system_clock::time_point when, const AccessEntry& entry) {
  using namespace std::chrono;
  // 1,500,042 microseconds split into second 1 and the fraction ".500042Z", padded to six digits.
  const auto since_epoch = duration_cast<microseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(since_epoch / 1'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[40];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, ".%06lldZ",
                static_cast<long long>(since_epoch % 1'000'000));
  std::string line(stamp, n);
  line.append(fraction);
  // A request line that could not be read has no method or path: "-" keeps the fields apart.
  for (std::string_view field : {entry.client, entry.method, entry.path}) {
    line.push_back(' ');
    append_printable(line, field.empty() ? "-" : field);
  }
  line.append(" ").append(entry.cut ? "cut" : std::to_string(entry.status));
  line.append(" ").append(std::to_string(entry.bytes)).append("B ");
  line.append(std::to_string(entry.micros)).append("us id=");
  append_printable(line, entry.id.empty() ? "-" : entry.id);
  line.push_back('\n');
  return line;
}

}  // namespace quorvelin
