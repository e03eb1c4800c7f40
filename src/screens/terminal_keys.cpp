/*
 * Turns raw key input into meanings with functions that keep no state. utf8_continuation_bytes and
 * is_utf8_continuation tell how a multi-byte character is gathered, and continues_control_sequence
 * and ends_control_sequence tell where an escape sequence stops. The gathered bytes then go to
 * sequence_key, which picks one of two tables by the final byte: tilde_key for numbered keys,
 * letter_key for the rest.
 */
#include "screens/terminal_keys.hpp"

#include <charconv>
#include <cstring>

namespace quorvelin {
namespace {

constexpr int kLongestAltDelayMs = 10000;

// A final letter of a control or single-shift sequence, whatever modifiers come before it.
SequenceKey letter_key(char final) {
  switch (final) {
    case 'A':
      return SequenceKey::kUp;
    case 'B':
      return SequenceKey::kDown;
    case 'C':
      return SequenceKey::kRight;
    case 'D':
      return SequenceKey::kLeft;
    case 'H':
      return SequenceKey::kHome;
    case 'F':
      return SequenceKey::kEnd;
    case 'P':
      return SequenceKey::kF1;
    default:
      return SequenceKey::kNone;
  }
}

// "ESC [ n ~" by its first number; modifiers after a ';' do not change the key.
SequenceKey tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return SequenceKey::kHome;
    case 4:
    case 8:
      return SequenceKey::kEnd;
    case 2:
      return SequenceKey::kInsert;
    case 3:
      return SequenceKey::kDelete;
    case 5:
      return SequenceKey::kPageUp;
    case 6:
      return SequenceKey::kPageDown;
    case 11:
      return SequenceKey::kF1;
    default:
      return SequenceKey::kNone;
  }
}

}  // namespace

// The whole string must be a number from 1 to 10000. "500" gives 500, while "500ms", " 500", "0"
// and "10001" leave the default in place; nothing is clamped.
KeyReading key_reading(const char* escdelay) {
  KeyReading reading;
  if (escdelay != nullptr) {
    const char* end = escdelay + std::strlen(escdelay);
    int ms = 0;
    auto [stop, ec] = std::from_chars(escdelay, end, ms);
    if (ec == std::errc() && stop == end && ms > 0 && ms <= kLongestAltDelayMs)
      reading.alt_delay_ms = ms;
  }
  return reading;
}

// 0xC3 gives 1, 0xE2 gives 2 and 0xF0 gives 3. The ranges are tested from the top down, so the
// second test must also turn away 0xF8 and above.
int utf8_continuation_bytes(int first) {
  if (first >= 0xF0 && first <= 0xF7) return 3;
  if (first >= 0xE0) return first <= 0xEF ? 2 : 0;
  if (first >= 0xC0) return 1;
  return 0;
}

bool is_utf8_continuation(int byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

bool continues_control_sequence(int byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// '[' (0x5B) counts as a final byte here, so these two tests alone do not gather the console's F1,
// "ESC [ [ A".
bool ends_control_sequence(int byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

SequenceKey sequence_key(char introducer, std::string_view rest) {
  if (rest.empty()) return SequenceKey::kNone;
  const char final = rest.back();
  const std::string_view params = rest.substr(0, rest.size() - 1);
  if (introducer == 'O') return params.empty() ? letter_key(final) : SequenceKey::kNone;
  if (introducer != '[') return SequenceKey::kNone;
  if (params == "[" && final == 'A') return SequenceKey::kF1;  // the console's F1
  if (final == 'Z' && params.empty()) return SequenceKey::kBackTab;
  int number = 1;
  // "1;5A" leaves "1" and ends as kUp. With no number, as in "A", the default of 1 stands.
  const std::string_view first = params.substr(0, params.find(';'));
  if (!first.empty()) {
    auto [stop, ec] = std::from_chars(first.data(), first.data() + first.size(), number);
    if (ec != std::errc() || stop != first.data() + first.size()) return SequenceKey::kNone;
  }
  if (final == '~') return tilde_key(number);
  // A letter key carries no number but 1 (its modifiers follow the ';').
  if (number != 1) return SequenceKey::kNone;
  // The letter table serves both introducers, but 'P' means F1 only after 'O'.
  return final == 'P' ? SequenceKey::kNone : letter_key(final);
}

}  // namespace quorvelin
