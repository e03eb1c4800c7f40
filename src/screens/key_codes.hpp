#pragma once
// Key and event codes that a conversation returns. Alt with a letter is 256 plus the PC keyboard
// scan code of the letter, so the codes read the same whatever the terminal sends for Alt.

#include <optional>
#include <string>
#include <string_view>

namespace quorvelin {

namespace key {
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kAltE = 274;
inline constexpr int kAltP = 281;
inline constexpr int kAltS = 287;
inline constexpr int kAltD = 288;
inline constexpr int kAltH = 291;
inline constexpr int kAltX = 301;
inline constexpr int kAltC = 302;
// PgUp and PgDn, 256 plus their scan codes as well.
inline constexpr int kPageUp = 329;
inline constexpr int kPageDown = 337;
// Window events.
inline constexpr int kWindowClosed = -5;
}  // namespace key

// 256 + scan code for a letter (either case); nullopt for anything else.
std::optional<int> alt_letter_code(char letter);

// "Alt+S", "Enter", "Esc", "PgUp", "PgDn", "closed", or a number ("-2", "13"): the code; nullopt if
// unknown.
std::optional<int> parse_key_name(std::string_view name);
// The readable name of a code, for records and messages.
std::string key_name(int code);

}  // namespace quorvelin
