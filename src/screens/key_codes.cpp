/*
 * Translates between key codes and their readable names in both directions; a name made by
 * key_name reads back through parse_key_name as the same code, and codes without a name pass as
 * decimal numbers.
 */
#include "screens/key_codes.hpp"

#include <array>
#include <charconv>

namespace quorvelin {
namespace {

// Scan codes of the letters A to Z on a PC keyboard.
constexpr std::array<int, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
};

}  // namespace

std::optional<int> alt_letter_code(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  // S has scan code 31, so Alt+S is 256 + 31 = 287, the value of kAltS.
  return 256 + kLetterScanCodes[letter - 'A'];
}

std::optional<int> parse_key_name(std::string_view name) {
  if (name == "Enter") return key::kEnter;
  if (name == "Esc") return key::kEsc;
  if (name == "closed") return key::kWindowClosed;
  if (name == "PgUp") return key::kPageUp;
  if (name == "PgDn") return key::kPageDown;
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") return alt_letter_code(name[4]);
  int code = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
  // The number must fill the whole name: -2 is accepted, 13x is unknown.
  if (ec == std::errc() && end == name.data() + name.size()) return code;
  return std::nullopt;
}

std::string key_name(int code) {
  if (code == key::kEnter) return "Enter";
  if (code == key::kEsc) return "Esc";
  if (code == key::kWindowClosed) return "closed";
  if (code == key::kPageUp) return "PgUp";
  if (code == key::kPageDown) return "PgDn";
  // Trying each letter through alt_letter_code keeps the scan codes in one table.
  for (char c = 'A'; c <= 'Z'; ++c)
    if (alt_letter_code(c) == code) return std::string("Alt+") + c;
  return std::to_string(code);
}

}  // namespace quorvelin
