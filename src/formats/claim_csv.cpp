#include "formats/claim_csv.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "formats/column_values.hpp"
#include "formats/csv_marks.hpp"
#include "formats/text_buffer.hpp"

namespace quorvelin {
namespace {

bool is_derived_column(std::string_view name) {
  for (std::string_view derived :
       {kPricingStatusColumn, kReturnMessageColumn, kWageIndexColumn, kCalculatorColumn}) {
    if (name.size() != derived.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = (name[i] | 0x20) == derived[i] || name[i] == derived[i];
    if (same) return true;
  }
  return false;
}

bool needs_quotes(const char* begin, const char* end) {
  for (const char* p = begin; p < end; ++p)
    if (*p == ',' || *p == '"' || *p == '\r' || *p == '\n') return true;
  return false;
}

// Quotes the value written at [begin, end) when it holds a comma, a quote or a line end, in
// place (room for its quotes doubled is after it); returns its new end. The message of an
// initial payment holds a comma on every such claim.
char* quote_in_place(char* begin, char* end) {
  if (!needs_quotes(begin, end)) return end;
  const auto quotes = static_cast<std::size_t>(std::count(begin, end, '"'));
  char* from = end;
  char* const new_end = end + quotes + 2;
  char* to = new_end;
  *--to = '"';
  while (from > begin) {
    const char c = *--from;
    *--to = c;
    if (c == '"') *--to = '"';
  }
  *--to = '"';
  return new_end;
}

void quote_since(std::string& out, std::size_t start) {
  const std::size_t size = out.size();
  out.resize(2 * size - start + 2);
  char* const end = quote_in_place(out.data() + start, out.data() + size);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// A cell of text and the comma after it.
void write_text_cell(TextBuffer& buffer, std::string_view text) {
  char* const p = buffer.room(most_value_bytes(text.size()) + 1);
  Written written = Written::kText;
  char* end = write_text(p, text, written);
  if (written == Written::kText) end = quote_in_place(p, end);
  *end++ = ',';
  buffer.done(end);
}

void write_columns(TextBuffer& buffer, std::span<const ClaimColumn> columns,
                   const ClaimRecord& claim, bool digits) {
  // Room for the whole list at once; each column's writer is called as it was chosen.
  char* p = buffer.room(most_columns_bytes(columns, 1));
  const auto writer = digits ? &ColumnWriters::digits : &ColumnWriters::plain;
  const char* const bytes = reinterpret_cast<const char*>(&claim);
  for (const ClaimColumn& column : columns) {
    Written written = Written::kText;
    char* end = (column.writers.*writer)(p, column, bytes + column.offset, written);
    if (written == Written::kText) end = quote_in_place(p, end);
    *end++ = ',';
    p = end;
  }
  buffer.done(p);
}

// The row's last comma becomes its newline.
void end_row(std::string& out, TextBuffer& buffer) {
  buffer.flush();
  out.back() = '\n';
}

void append_names(std::string& header, std::span<const ClaimColumn> columns) {
  for (const ClaimColumn& column : columns) header.append(column.name).push_back(',');
}

// A quoted value from its opening quote at `p`: doubled quotes become one, and only a comma or
// the row's end may follow its closing quote. Its characters are written at `to` (at most as
// many as it has, so `to` may be where the value begins: it is then unquoted in place), and `p`
// is left after its closing quote. `number` is the value's, for the reason it is refused.
bool unquote_value(char*& p, const char* end, char*& to, std::size_t number, std::string& error) {
  ++p;
  for (;;) {
    if (p == end) {
      error = "value " + std::to_string(number) + ": its closing quote is missing";
      return false;
    }
    if (*p == '"') {
      if (p + 1 < end && p[1] == '"') {
        *to++ = '"';
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    *to++ = *p++;
  }
  if (p < end && *p != ',') {
    error = "characters after the closing quote of value " + std::to_string(number);
    return false;
  }
  return true;
}

// A row's bytes without the CR of a CR LF.
char* without_return(char* begin, char* end) {
  return end > begin && end[-1] == '\r' ? end - 1 : end;
}

const ClaimRecord& start_up_claim() {
  static const ClaimRecord start_up = [] {
    ClaimRecord c;
    std::memset(&c, 0, sizeof(c));
    init_claim_record(c);
    return c;
  }();
  return start_up;
}

// A value stored from a copy of it, for a store that would read ahead past the row's bytes;
// apart, so that the common value keeps no room for a copy.
[[gnu::noinline]] bool store_copy(ColumnStore to_field, const char* value, std::size_t size,
                                  char* to) {
  char copy[kStoreReadAhead] = {};
  std::memcpy(copy, value, size);
  return to_field(std::string_view(copy, size), to);
}

// The values of a row, each stored in its plain form as soon as the comma after it is found, a
// quoted one unquoted into `unquoted` (the row's bytes are left as they are); false, with
// nothing said, when a value is raw or does not read or the values do not match the header, for
// the careful reading to read it or say why.
bool claim_from_marked_text(char* begin, char* end, const CsvColumns& columns,
                            std::string& unquoted, ClaimRecord& claim) {
  if (columns.stores.size() != columns.fields.size() + 1) return false;
  claim = start_up_claim();
  const auto plain = columns.digits ? &ColumnStores::digits : &ColumnStores::plain;
  char* const bytes = reinterpret_cast<char*>(&claim);
  // The store past the last column refuses, so a row of more values ends there.
  const ValueStore* column = columns.stores.data();
  const ValueStore* const last = column + columns.fields.size();
  std::string unused;
  // A value whose store would read past `readable` (the last of a row) is stored from a copy:
  // one that begins after `ahead`, kStoreReadAhead before it.
  const auto store = [&](const char* value, const char* value_end, const char* ahead)
      __attribute__((always_inline)) {
    const auto size = static_cast<std::size_t>(value_end - value);
    const ValueStore& c = *column++;
    if (size - 1 >= kStoreReadAhead - 1 || std::greater<const char*>()(value, ahead)) {
      if (size == 0) return &c != last;
      if (size > kMostCsvValueBytes) return false;
      if (size < kStoreReadAhead) return store_copy(c.stores.*plain, value, size, bytes + c.offset);
    }
    return (c.stores.*plain)(std::string_view(value, size), bytes + c.offset);
  };
  // Null (before every value) in a row shorter than that.
  const char* const ahead =
      end - begin >= static_cast<std::ptrdiff_t>(kStoreReadAhead) ? end - kStoreReadAhead : nullptr;
  char* value = begin;
  for (char* base = begin;;) {
    char* next = base + csv_marks::kSpan;
    for (std::uint64_t marks = csv_marks::comma_quote_bits(base, end); marks != 0;
         marks &= marks - 1) {
      char* mark = base + std::countr_zero(marks);
      if (*mark == '"') {
        // Only at a value's start; the marks are looked for again after it.
        unquoted.resize(static_cast<std::size_t>(end - mark) + kStoreReadAhead);
        char* to = unquoted.data();
        char* after = mark;
        if (mark != value || !unquote_value(after, end, to, 0, unused) ||
            !store(unquoted.data(), to, unquoted.data() + unquoted.size() - kStoreReadAhead))
          return false;
        if (after == end) return column == last;
        value = next = after + 1;
        break;
      }
      if (!store(value, mark, ahead)) return false;
      value = mark + 1;
    }
    if (next == value) {
      base = next;
    } else if (static_cast<std::size_t>(end - base) > csv_marks::kSpan) {
      base = next;
    } else {
      break;
    }
  }
  return column + 1 == last && store(value, end, ahead);
}

}  // namespace

const char* find_csv_row_end(const char* p, const char* end, bool& quote_open,
                             std::size_t& lines_inside) {
  bool open = false;
  lines_inside = 0;
  for (;;) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* limit = nl != nullptr ? nl : end;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '"', limit - q))); ++q)
      open = !open;
    if (nl == nullptr) {
      quote_open = open;
      return nullptr;
    }
    if (!open) return nl;
    ++lines_inside;
    p = nl + 1;
  }
}

bool split_csv_row(char* begin, char* end, std::vector<std::string_view>& cells,
                   std::string& error) {
  cells.clear();
  end = without_return(begin, end);
  csv_marks::CommasAndQuotes marks(begin, end);
  char* p = begin;
  for (;;) {
    char* value = p;
    char* to = p;
    if (p < end && *p == '"') {
      if (!unquote_value(p, end, to, cells.size() + 1, error)) return false;
    } else {
      p = begin + (marks.next(p) - begin);
      if (p < end && *p == '"') {
        error = "value " + std::to_string(cells.size() + 1) +
                " holds a quote but does not begin with one";
        return false;
      }
      to = p;
    }
    if (static_cast<std::size_t>(to - value) > kMostCsvValueBytes) {
      error = "value " + std::to_string(cells.size() + 1) + " is longer than " +
              std::to_string(kMostCsvValueBytes) + " characters, more than any claim field takes";
      return false;
    }
    cells.emplace_back(value, static_cast<std::size_t>(to - value));
    if (p == end) return true;
    ++p;  // the comma
  }
}

bool read_csv_header(std::span<const std::string_view> cells, CsvColumns& columns,
                     ClaimError& fault) {
  columns.fields.clear();
  columns.stores.clear();
  std::unordered_set<const ClaimColumn*> named;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string_view name = cells[i];
    const ClaimColumn* column = find_claim_column(name);
    if (column == nullptr && !is_derived_column(name)) {
      fault.error = "column " + std::to_string(i + 1) + " " + quoted_for_message(name) +
                    " is not a field of the claim record (such as hha_tob or hha_serv_thru_date)";
      fault.field = name;
      return false;
    }
    if (column != nullptr && !named.insert(column).second) {
      fault.error = "the field " + quoted_for_message(name) + " is named twice; name it once";
      fault.field = name;
      return false;
    }
    columns.fields.push_back(column);
    columns.stores.push_back(value_store(column));
  }
  columns.stores.push_back(past_last_column());
  return true;
}

bool read_csv_header(const std::vector<std::string>& cells, std::size_t count, CsvColumns& columns,
                     ClaimError& fault) {
  std::vector<std::string_view> views(cells.begin(), cells.begin() + count);
  return read_csv_header(views, columns, fault);
}

bool claim_from_csv_row(std::span<const std::string_view> cells, const CsvColumns& columns,
                        ClaimRecord& claim, ClaimError& fault) {
  if (cells.size() != columns.fields.size()) {
    fault.error = std::to_string(cells.size()) + " values, the header has " +
                  std::to_string(columns.fields.size()) + " columns";
    fault.field.clear();
    return false;
  }
  claim = start_up_claim();
  const auto reader = columns.digits ? &ColumnReaders::digits : &ColumnReaders::plain;
  char* const bytes = reinterpret_cast<char*>(&claim);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const ClaimColumn* column = columns.fields[i];
    // An empty value, or a column a reader passes over, leaves the start-up value.
    if (column == nullptr || cells[i].empty()) continue;
    if (!(column->readers.*reader)(*column, cells[i], bytes + column->offset, fault.error)) {
      fault.field = column->name;
      return false;
    }
  }
  return true;
}

bool claim_from_csv_row(const std::vector<std::string>& cells, std::size_t count,
                        const CsvColumns& columns, ClaimRecord& claim, ClaimError& fault) {
  std::vector<std::string_view> views(cells.begin(), cells.begin() + count);
  return claim_from_csv_row(views, columns, claim, fault);
}

bool claim_from_plain_csv_text(char* begin, char* end, const CsvColumns& columns,
                               std::string& unquoted, ClaimRecord& claim) {
  return claim_from_marked_text(begin, without_return(begin, end), columns, unquoted, claim);
}

bool claim_from_csv_text(char* begin, char* end, const CsvColumns& columns,
                         std::vector<std::string_view>& cells, std::string& unquoted,
                         ClaimRecord& claim, ClaimError& fault) {
  if (claim_from_plain_csv_text(begin, end, columns, unquoted, claim)) return true;
  return split_csv_row(begin, end, cells, fault.error) &&
         claim_from_csv_row(cells, columns, claim, fault);
}

void quote_csv_value_since(std::string& out, std::size_t start) {
  quote_since(out, start);
}

std::string csv_output_header() {
  std::string header;
  append_names(header, claim_columns());
  for (std::string_view name :
       {kPricingStatusColumn, kReturnMessageColumn, kWageIndexColumn, kCalculatorColumn})
    header.append(name).push_back(',');
  append_names(header, reserved_columns());
  header.back() = '\n';
  return header;
}

void append_csv_row(std::string& out, const PricingResult& priced, bool digits) {
  const ClaimRecord& claim = *priced.claim;
  TextBuffer buffer(out);
  write_columns(buffer, claim_columns(), claim, digits);
  const std::string_view status = pricing_status_name(priced.status);
  char* p = buffer.room(status.size() + 1);
  std::memcpy(p, status.data(), status.size());
  p[status.size()] = ',';
  buffer.done(p + status.size() + 1);
  std::string_view message = priced.message;
  while (!message.empty() && message.back() == ' ') message.remove_suffix(1);
  write_text_cell(buffer, message);
  const std::string_view wage_index = priced.wage_index_row->hold_cbsa_wageind.view();
  p = buffer.room(most_value_bytes(wage_index.size()) + 1);
  char* end;
  if (digits) {
    // The digits as the table holds them.
    std::memcpy(p, wage_index.data(), wage_index.size());
    end = quote_in_place(p, p + wage_index.size());
  } else {
    ValueKind kind = ValueKind::kNumber;
    end = write_number(p, wage_index, 4, kind);
    if (kind == ValueKind::kText) end = quote_in_place(p, end);
  }
  *end++ = ',';
  buffer.done(end);
  write_text_cell(buffer, priced.calculator);
  write_columns(buffer, reserved_columns(), claim, digits);
  end_row(out, buffer);
}

std::string csv_claim_header() {
  std::string header;
  append_names(header, claim_columns());
  append_names(header, reserved_columns());
  header.back() = '\n';
  return header;
}

void append_csv_claim(std::string& out, const ClaimRecord& claim, bool digits) {
  TextBuffer buffer(out);
  write_columns(buffer, claim_columns(), claim, digits);
  write_columns(buffer, reserved_columns(), claim, digits);
  end_row(out, buffer);
}

}  // namespace quorvelin
