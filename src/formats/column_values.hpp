#pragma once
// One column's value as CSV and JSON Lines carry it, in both directions: numbers as people
// write them, text without its trailing blanks, and the raw form for bytes that are no number
// and for text that is not printable ASCII, so every output is ASCII and reads back exactly.
// Values are written at a caller's buffer (`write_*`, returning where they end) or appended to
// a string (`append_*`, for the few values outside a claim's columns).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "formats/claim_columns.hpp"

namespace quorvelin {

// A written value is a number (a JSON number) or text (a JSON string).
enum class ValueKind { kNumber, kText };

// The most bytes a value of `width` bytes takes written in either format, quoted or escaped:
// the raw form's prefix and up to four characters a byte, each of which a CSV or JSON string
// may double, and the quotes around them.
constexpr std::size_t most_value_bytes(std::size_t width) {
  return 2 * (kRawPrefix.size() + 4 * width) + 16;
}

// The most bytes the values of `columns` take, with `each` bytes more for every one of them (a
// separator, a key).
std::size_t most_columns_bytes(std::span<const ClaimColumn> columns, std::size_t each);

// `digits`: numbers as the record's own digit strings (text), not with their point. Room for
// most_value_bytes(column.width) bytes, and at least 16 (a number is stored a word at a time).
char* write_column_value(char* out, const ClaimColumn& column, const ClaimRecord& claim,
                         bool digits, Written& written);
// The digits of a number field of `scale` decimals with their point (0.8100), or the raw form.
char* write_number(char* out, std::string_view chars, int scale, ValueKind& kind);
char* write_raw(char* out, std::string_view bytes);
// Text as it is when it is printable ASCII and does not begin with "raw:"; else its raw form.
char* write_text(char* out, std::string_view text, Written& written);
char* write_text(char* out, std::string_view text);

ValueKind append_column_value(std::string& out, const ClaimColumn& column, const ClaimRecord& claim,
                              bool digits);
ValueKind append_number(std::string& out, std::string_view chars, int scale);
void append_raw(std::string& out, std::string_view bytes);
void append_text(std::string& out, std::string_view text);

// Stores `value` in the column; an empty value leaves the start-up value. A number is read with
// or without its point (5 is 5.00 in an amount, 003 is 3); with `digits` a number is the
// digit string of the field, right-aligned. Text is taken as its bytes, blank-padded. A raw
// value (raw:...) is read in every column, a text one blank-padded. False with the reason when
// the value does not fit.
bool store_column_value(const ClaimColumn& column, std::string_view value, ClaimRecord& claim,
                        bool digits, std::string& error);

// Where and how a column's value in its plain form is stored in a claim as a row is read,
// made once for each column of a header.
struct ValueStore {
  ColumnStores stores{};
  std::size_t offset = 0;
};
// A column's (null: one a reader passes over, whose values are taken and left).
ValueStore value_store(const ClaimColumn* column);
// After a header's last column: a value there is refused.
ValueStore past_last_column();

// `value` in double quotes for a message: at most 80 characters, bytes outside printable
// ASCII as \xHH.
std::string quoted_for_message(std::string_view value);

}  // namespace quorvelin
