#pragma once
// How the terminal back end reads keys, worked out once at start-up from the settings: how
// long Esc waits for a letter, and what an escape sequence the terminal library did not know
// means.

#include <string_view>

namespace quorvelin {

struct KeyReading {
  int alt_delay_ms = 1000;  // Esc then a letter within this is Alt with the letter
};

// `escdelay`: the ESCDELAY setting in milliseconds (null or not a number: one second).
KeyReading key_reading(const char* escdelay);

// Bytes that follow the first byte of a UTF-8 character (0 for a byte that begins none).
int utf8_continuation_bytes(int first);
bool is_utf8_continuation(int byte);

// The editing keys an escape sequence may stand for, whatever the terminal description says.
enum class SequenceKey {
  kNone,  // a sequence that means nothing here: it is dropped whole
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kUp,
  kDown,
  kRight,
  kLeft,
  kBackTab,
  kF1,
};

// Bytes that continue a sequence after Esc and its introducer: parameters and intermediates
// of a control sequence ("[").
bool continues_control_sequence(int byte);
// Whether `byte` ends a control sequence.
bool ends_control_sequence(int byte);
// The key of a whole sequence after Esc: `introducer` '[' or 'O', then its bytes up to and
// with the final one ("1~", "H", "1;5A").
SequenceKey sequence_key(char introducer, std::string_view rest);

}  // namespace quorvelin
