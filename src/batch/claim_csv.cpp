/*
 * Turns CSV text into claim records and priced claims into CSV text. CsvRowReader splits lines
 * into cells; the first row must go through read_csv_header, since claim_from_csv_row finds a
 * cell's field by its position in the CsvColumns built there. The header and row writers both walk
 * output_fields() and then three derived columns, so a change of order in one needs the same
 * change in the other.
 */
#include "batch/claim_csv.hpp"

#include <cstring>

namespace quorvelin {
namespace {

bool is_derived_column(std::string_view name) {
  return name == kReturnMessageColumn || name == kWageIndexColumn || name == kCalculatorColumn;
}

// Quotes only a value that would otherwise break the row, doubling its inner quotes: a"b is
// written as "a""b".
void append_csv_value(std::string& out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// A number given shorter than its field, or with a decimal point: digits, at most one point,
// no more integer digits or decimals than the picture holds. Stored right-aligned, zero-filled.
bool store_number(const ClaimField& field, std::string_view value, char* to, std::string& error) {
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  const auto digits_only = [](std::string_view s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  const std::size_t scale = static_cast<std::size_t>(field.scale);
  // A second point ends up in the fraction and fails the digit test, as does a sign. One side may
  // be empty, so "5." and ".5" pass but "." does not.
  if (!digits_only(whole) || !digits_only(fraction) || (whole.empty() && fraction.empty())) {
    error = std::string("\"").append(value) + "\" is not a number";
    return false;
  }
  // Must come before the copies below: their offsets stay inside the field only when both parts
  // fit.
  if (whole.size() > field.width - scale || fraction.size() > scale) {
    error = std::string("\"").append(value) + "\" is wider than the field (" +
            std::to_string(field.width - scale) + " digits before the point, " +
            std::to_string(scale) + " after)";
    return false;
  }
  std::memset(to, '0', field.width);
  // With width 9 and scale 2, "12.5" puts "12" at offset 5 and "5" at offset 7, giving 000001250.
  whole.copy(to + (field.width - scale - whole.size()), whole.size());
  fraction.copy(to + (field.width - scale), fraction.size());
  return true;
}

bool store_value(const ClaimField& field, std::string_view value, ClaimRecord& claim,
                 std::string& error) {
  if (value.empty()) return true;
  char* to = field.data(claim);
  if (field.kind == FieldKind::kText) {
    if (value.size() > field.width) {
      error = std::string("\"").append(value) + "\" is " + std::to_string(value.size()) +
              " characters, the field holds " + std::to_string(field.width);
      return false;
    }
    // Text is left-aligned and padded with spaces, so nothing of the start-up value remains behind
    // a shorter one.
    std::memcpy(to, value.data(), value.size());
    std::memset(to + value.size(), ' ', field.width - value.size());
    return true;
  }
  // All positions given: carried as they are, as a priced file writes them.
  if (value.size() == field.width && value.find('.') == std::string_view::npos) {
    std::memcpy(to, value.data(), value.size());
    return true;
  }
  return store_number(field, value, to, error);
}

}  // namespace

// Runs a small state machine over the characters; in_quotes outlives a line, so one row can span
// several lines, while after_quote settles what a quote just seen meant.
CsvRowReader::Result CsvRowReader::next(std::vector<std::string>& cells, std::size_t& count,
                                        std::string& error) {
  count = 0;
  bool in_quotes = false;
  bool after_quote = false;  // a quoted value ended; only a comma or the line end may follow
  std::string_view line;
  bool ended = false;
  for (;;) {
    const LineInput::Result got = input_.next_line(line, ended);
    if (got == LineInput::Result::kEnd) {
      if (!in_quotes) return Result::kEnd;
      error = "the file ends inside a quoted value";
      return Result::kMalformed;
    }
    if (got == LineInput::Result::kTooLong) {
      error = "a line is longer than the read buffer";
      return Result::kMalformed;
    }
    if (got == LineInput::Result::kError) {
      error = std::string("read failed: ") + std::strerror(input_.error_number());
      return Result::kMalformed;
    }
    ++line_;
    // Applies inside quoted values too: a CR LF there is kept as a bare LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!in_quotes) {
      if (line.empty()) continue;
      row_line_ = line_;
      if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      // The vector grows but never shrinks; cells at or past count hold leftovers of earlier rows.
      if (cells.empty()) cells.emplace_back();
      cells[0].clear();
      count = 1;
    } else {
      // The line break was part of the quoted value but is not in the line handed over, so it is
      // put back.
      cells[count - 1].push_back('\n');
    }
    for (char c : line) {
      // Taken anew for each character, because emplace_back below may move the strings.
      std::string& cell = cells[count - 1];
      if (in_quotes) {
        if (c == '"') {
          // Either the closing quote or the first of a doubled pair; the next character decides.
          in_quotes = false;
          after_quote = true;
        } else {
          cell.push_back(c);
        }
        continue;
      }
      if (c == ',') {
        if (cells.size() == count) cells.emplace_back();
        cells[count].clear();
        ++count;
        after_quote = false;
      } else if (c == '"' && after_quote) {  // a doubled quote inside a quoted value
        cell.push_back('"');
        in_quotes = true;
        after_quote = false;
      } else if (c == '"' && cell.empty()) {
        // A quote opens a quoted value only at the start of a cell; in a"b it is kept as a plain
        // character.
        in_quotes = true;
      } else if (after_quote) {
        error = "characters after the closing quote of value " + std::to_string(count);
        return Result::kMalformed;
      } else {
        cell.push_back(c);
      }
    }
    if (!in_quotes) return Result::kRow;
  }
}

bool read_csv_header(const std::vector<std::string>& cells, std::size_t count, CsvColumns& columns,
                     std::string& error) {
  columns.fields.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = cells[i];
    const ClaimField* field = find_claim_field(name);
    // Derived names pass with a null field, which keeps the positions in columns.fields equal to
    // those of the cells.
    if (field == nullptr && !is_derived_column(name)) {
      error = "column " + std::to_string(i + 1) + " \"" + name +
              "\" is not a field of the claim record (names are lower case, such as hha_tob)";
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (cells[j] == name) {
        error = "column \"" + name + "\" appears twice";
        return false;
      }
    }
    columns.fields.push_back(field);
  }
  return true;
}

bool claim_from_csv_row(const std::vector<std::string>& cells, std::size_t count,
                        const CsvColumns& columns, ClaimRecord& claim, std::string& error) {
  // Cells are matched by position alone, so a short or long row is refused rather than filled in
  // part.
  if (count != columns.fields.size()) {
    error = std::to_string(count) + " values, the header has " +
            std::to_string(columns.fields.size()) + " columns";
    return false;
  }
  // Clears what the previous row left, in case init_claim_record does not set every byte.
  std::memset(&claim, 0, sizeof(claim));
  init_claim_record(claim);
  for (std::size_t i = 0; i < count; ++i) {
    const ClaimField* field = columns.fields[i];
    if (field == nullptr) continue;
    // On failure the claim is left partly filled and must not be used.
    if (!store_value(*field, cells[i], claim, error)) {
      error = "column " + field->name + ": " + error;
      return false;
    }
  }
  return true;
}

std::string csv_output_header() {
  std::string header;
  for (const ClaimField* field : output_fields()) header.append(field->name).push_back(',');
  header.append(kReturnMessageColumn).push_back(',');
  header.append(kWageIndexColumn).push_back(',');
  header.append(kCalculatorColumn).push_back('\n');
  return header;
}

// Appends one row to whatever out already holds; the three cells after the loop must follow the
// order of csv_output_header.
void append_csv_row(std::string& out, const PricedClaim& priced, const std::string& message) {
  for (const ClaimField* field : output_fields()) {
    append_csv_value(out, carried_chars(*field, priced.claim));
    out.push_back(',');
  }
  // Trailing spaces are dropped from the message, so an all-space one becomes an empty cell.
  std::string_view text = message;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  append_csv_value(out, text);
  out.push_back(',');
  append_csv_value(out, priced.hold_cbsa.hold_cbsa_wageind.view());
  out.push_back(',');
  append_csv_value(out, priced.calculator);
  out.push_back('\n');
}

}  // namespace quorvelin
