#include "screens/terminal_keys.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace quorvelin {
namespace {

constexpr int kLongestAltDelayMs = 10000;

bool names_utf8(std::string_view locale) {
  std::string lower;
  for (char c : locale) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

KeyReading key_reading(const char* escdelay, std::string_view locale, bool terminal_has_meta) {
  KeyReading reading;
  if (escdelay != nullptr) {
    const char* end = escdelay + std::strlen(escdelay);
    int ms = 0;
    auto [stop, ec] = std::from_chars(escdelay, end, ms);
    if (ec == std::errc() && stop == end && ms > 0 && ms <= kLongestAltDelayMs)
      reading.alt_delay_ms = ms;
  }
  reading.utf8 = names_utf8(locale);
  reading.meta_is_alt = terminal_has_meta && !reading.utf8;
  return reading;
}

std::string locale_name() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

int utf8_continuation_bytes(int first) {
  if (first >= 0xF0 && first <= 0xF7) return 3;
  if (first >= 0xE0) return first <= 0xEF ? 2 : 0;
  if (first >= 0xC0) return 1;
  return 0;
}

bool is_utf8_continuation(int byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace quorvelin
