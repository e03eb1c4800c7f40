#pragma once
// One column's value as CSV and JSON Lines carry it, in both directions: numbers as people
// write them, text without its trailing blanks, and the raw form for bytes that are no number
// and for text that is not printable ASCII, so every output is ASCII and reads back exactly.

#include <string>
#include <string_view>

#include "formats/claim_columns.hpp"

namespace quorvelin {

// A written value is a number (a JSON number) or text (a JSON string).
enum class ValueKind { kNumber, kText };

// `digits`: numbers as the record's own digit strings (text), not with their point.
ValueKind append_column_value(std::string& out, const ClaimColumn& column, const ClaimRecord& claim,
                              bool digits);
// The digits of a number field of `scale` decimals with their point (0.8100), or the raw form.
ValueKind append_number(std::string& out, std::string_view chars, int scale);
void append_raw(std::string& out, std::string_view bytes);
// Text as it is when it is printable ASCII and does not begin with "raw:"; else its raw form.
void append_text(std::string& out, std::string_view text);

// Stores `value` in the column; an empty value leaves the start-up value. A number is read with
// or without its point (5 is 5.00 in an amount, 003 is 3); with `digits` a number is the
// digit string of the field, right-aligned. Text is taken as its bytes, blank-padded. A raw
// value (raw:...) is read in every column, a text one blank-padded. False with the reason when
// the value does not fit.
bool store_column_value(const ClaimColumn& column, std::string_view value, ClaimRecord& claim,
                        bool digits, std::string& error);

// `value` in double quotes for a message: at most 80 characters, bytes outside printable
// ASCII as \xHH.
std::string quoted_for_message(std::string_view value);

}  // namespace quorvelin
