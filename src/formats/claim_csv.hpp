#pragma once
// Claims as CSV: a header of the claim's field names, one row a claim.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_columns.hpp"
#include "formats/claim_fault.hpp"
#include "formats/column_values.hpp"
#include "formats/priced_claim.hpp"

namespace quorvelin {

// A row longer than this, or a value wider than the widest a claim column can be written in,
// is refused: an unclosed quote must not gather the rest of a file.
inline constexpr std::size_t kMostCsvRowBytes = std::size_t{1} << 18;
inline constexpr std::size_t kMostCsvValueBytes = 1024;

// The newline that ends the row starting at `p`: the first one outside double quotes. Null when
// [p, end) holds none; `quote_open` then tells whether a quoted value is still open at `end`.
// `lines_inside` counts the newlines passed inside quotes.
const char* find_csv_row_end(const char* p, const char* end, bool& quote_open,
                             std::size_t& lines_inside);

// Splits one row (its bytes without the newline that ends it; a CR before it is dropped) into
// values: commas, double quotes around a value that holds commas, quotes or line ends (a quote
// inside doubled). Quoted values are unquoted in place; the views point into [begin, end).
bool split_csv_row(char* begin, char* end, std::vector<std::string_view>& cells,
                   std::string& error);

// Which column each header name fills; null for the columns that priced outputs add and that
// a reader passes over, so that a priced CSV can be read again.
struct CsvColumns {
  std::vector<const ClaimColumn*> fields;
  // Made with fields: one for each, and one past the last.
  std::vector<ValueStore> stores;
  bool digits = false;  // numbers are the record's digit strings (as `--digits` writes them)
};

// A name that is no claim field, or a field named twice, is refused naming it.
bool read_csv_header(std::span<const std::string_view> cells, CsvColumns& columns,
                     ClaimError& fault);
bool read_csv_header(const std::vector<std::string>& cells, std::size_t count, CsvColumns& columns,
                     ClaimError& fault);
// A claim at its start-up state, with the row's values in their fields. A value that does
// not fit its field is refused naming the field; an empty value leaves the start-up value.
bool claim_from_csv_row(std::span<const std::string_view> cells, const CsvColumns& columns,
                        ClaimRecord& claim, ClaimError& fault);
bool claim_from_csv_row(const std::vector<std::string>& cells, std::size_t count,
                        const CsvColumns& columns, ClaimRecord& claim, ClaimError& fault);

// The same from a row's bytes (without its newline): split_csv_row and claim_from_csv_row,
// each value read as soon as its end is found, and the row split first only when it does not
// read, to say why; `cells` and `unquoted` are scratch. The row's bytes may be changed (quoted
// values unquoted in place).
bool claim_from_csv_text(char* begin, char* end, const CsvColumns& columns,
                         std::vector<std::string_view>& cells, std::string& unquoted,
                         ClaimRecord& claim, ClaimError& fault);
// Its first part alone: true when every value was read as it stands, false with nothing said
// when one is not (raw, refused, the values not the header's, a quote left open), for
// claim_from_csv_text to read it or say why. The row's bytes are left as they are. A quoted
// value read here closes before `end`, so the first newline after a row's start ends it when
// the row reads.
bool claim_from_plain_csv_text(char* begin, char* end, const CsvColumns& columns,
                               std::string& unquoted, ClaimRecord& claim);

// Quotes the value appended to `out` since `start` when CSV needs it (a comma, a quote, a line
// end), in place.
void quote_csv_value_since(std::string& out, std::size_t start);

// A priced claim: its fields, pricing_status, the message, the wage index and the calculator,
// then the reserved identifier and the fillers.
std::string csv_output_header();
void append_csv_row(std::string& out, const PricingResult& priced, bool digits);
// A claim as it stands, without pricing: its fields, the reserved identifier and the fillers.
std::string csv_claim_header();
void append_csv_claim(std::string& out, const ClaimRecord& claim, bool digits);

}  // namespace quorvelin
