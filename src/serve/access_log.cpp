#include "serve/access_log.hpp"

#include <unistd.h>

#include <ctime>

#include "formats/byte_streams.hpp"

namespace quorvelin {
namespace {

void append_printable(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : text) {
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

std::string access_log_line(std::chrono::system_clock::time_point when, std::string_view method,
                            std::string_view path, int status, long long micros) {
  using namespace std::chrono;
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
  line.push_back(' ');
  append_printable(line, method.empty() ? "-" : method);
  line.push_back(' ');
  append_printable(line, path.empty() ? "-" : path);
  line.append(" ").append(std::to_string(status)).append(" ");
  line.append(std::to_string(micros)).append("us\n");
  return line;
}

void write_log_line(const std::string& line) {
  write_all(STDERR_FILENO, line);
}

}  // namespace quorvelin
