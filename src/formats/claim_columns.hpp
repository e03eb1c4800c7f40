#pragma once
// The columns of a claim file in CSV and JSON Lines: each claim field with the form people read
// it in, and the reserved and filler bytes, so that a record comes back byte for byte.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "records/claim_fields.hpp"

namespace quorvelin {

// How a column's bytes are written and read.
enum class ColumnForm {
  kText,     // the characters, without trailing blanks, or the raw form when they are not
             // printable ASCII or begin with "raw:"; read back blank-padded
  kDigits,   // a date or the return code, held in digits: its digit string (a JSON string);
             // read as a whole number (7 is the return code 07)
  kWhole,    // a count or a day number: 3, 60
  kDecimal,  // an amount, rate or weight with its point at the field's scale: 1413.26
  kFiller,   // bytes no one types: empty when all zero bytes, otherwise the raw form
};

// What a value written at a buffer asks of the format around it: a number nothing; plain text
// (no byte a CSV value quotes or a JSON string escapes) only a JSON string's quotes; other text
// a look at each of its characters.
enum class Written { kNumber, kPlainText, kText };

struct ClaimColumn;

// Writes a column's value at `out` from its field's bytes `chars`, returning where it ends and
// what it asks of the format around it; made for the column's form and width once.
using ColumnWriter = char* (*)(char* out, const ClaimColumn& column, const char* chars,
                               Written& written);
struct ColumnWriters {
  ColumnWriter plain;   // numbers as people write them
  ColumnWriter digits;  // numbers as the record's digit strings (--digits)
};

// Stores a value that is not empty in the column's field bytes `to`, or says in `error` why it
// does not fit; made for the column's form and width once, as the writers are.
using ColumnReader = bool (*)(const ClaimColumn& column, std::string_view value, char* to,
                              std::string& error);
struct ColumnReaders {
  ColumnReader plain;   // numbers as people write them
  ColumnReader digits;  // numbers as the field's digit strings (--digits)
};

// The same for a value in its plain form only, true when it was stored: nothing is said when it
// is not (a raw value, a value that does not fit), for the column's reader to say why. The
// kStoreReadAhead bytes at the value's start may be read, those past its end being no part of
// it, so that a short value is taken in whole words.
inline constexpr std::size_t kStoreReadAhead = 16;
using ColumnStore = bool (*)(std::string_view value, char* to);
struct ColumnStores {
  ColumnStore plain;
  ColumnStore digits;
};

struct ClaimColumn {
  std::string name;
  std::size_t offset;
  std::size_t width;
  int scale;
  ColumnForm form;
  bool output;  // written by pricing (a convert carries it as well)
  // A number field's text at its picture; null for text and fillers.
  const number_text::FieldNumberText* number = nullptr;
  ColumnWriters writers{};
  ColumnReaders readers{};
  ColumnStores stores{};

  // Its value is always text (a JSON string), but for the raw form of a number.
  bool writes_text(bool digits) const {
    return digits || (form != ColumnForm::kWhole && form != ColumnForm::kDecimal);
  }
  std::string_view chars(const ClaimRecord& claim) const {
    return std::string_view(reinterpret_cast<const char*>(&claim) + offset, width);
  }
  char* data(ClaimRecord& claim) const { return reinterpret_cast<char*>(&claim) + offset; }
};

// The writers and the readers of a column of that form, width and scale (`number`: it has a
// number's text).
ColumnWriters column_writers(ColumnForm form, std::size_t width, int scale, bool number);
ColumnReaders column_readers(ColumnForm form, std::size_t width, bool number);
ColumnStores column_stores(ColumnForm form, std::size_t width,
                           const number_text::FieldNumberText* number);

// Every input field, then every output field, in record order within each.
std::span<const ClaimColumn> claim_columns();
// The reserved identifier and the fillers, carried after every other column.
std::span<const ClaimColumn> reserved_columns();
// Either kind by name, matched without regard to case; nullptr when there is none.
const ClaimColumn* find_claim_column(std::string_view name);

// A raw value: "raw:" and the field's bytes, printable ones as they are, a backslash doubled
// and any other byte as \xHH. It starts with a letter, so it never reads as a number.
inline constexpr std::string_view kRawPrefix = "raw:";

}  // namespace quorvelin
