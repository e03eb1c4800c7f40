#pragma once
// How the terminal back end reads keys, worked out once at start-up from the settings and the
// terminal: how long Esc waits for a letter, and what a byte with the eighth bit set means.

#include <string>
#include <string_view>

namespace quorvelin {

struct KeyReading {
  int alt_delay_ms = 1000;   // Esc then a letter within this is Alt with the letter
  bool utf8 = false;         // bytes of 0x80 and above make up characters
  bool meta_is_alt = false;  // a byte of 0x80 and above is Alt with the byte below it
};

// `escdelay`: the ESCDELAY setting in milliseconds (null or not a number: one second);
// `locale`: the locale name in force; `terminal_has_meta`: the terminal sends Alt as the
// eighth bit. Alt as the eighth bit is only read where bytes do not carry UTF-8 text.
KeyReading key_reading(const char* escdelay, std::string_view locale, bool terminal_has_meta);

// The character locale the environment names: LC_ALL, else LC_CTYPE, else LANG.
std::string locale_name();

// Bytes that follow the first byte of a UTF-8 character (0 for a byte that begins none).
int utf8_continuation_bytes(int first);
bool is_utf8_continuation(int byte);

}  // namespace quorvelin
