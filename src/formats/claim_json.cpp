#include "formats/claim_json.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "formats/column_values.hpp"
#include "formats/text_buffer.hpp"
#include "records/number_text.hpp"

namespace quorvelin {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool plain_in_string(unsigned char c) {
  return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

// The most bytes a JSON string of n characters takes: six for each (\u00HH) and its quotes.
constexpr std::size_t most_string_bytes(std::size_t n) {
  return 6 * n + 2;
}

// Field text reaches here printable (write_text writes any other in the raw form); a control
// byte of the program's own text would still be escaped, so the line stays valid JSON.
char* write_string(char* out, std::string_view text) {
  char* p = out;
  *p++ = '"';
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = ch;
    } else if (c < 0x20 || c >= 0x7F) {
      std::memcpy(p, "\\u00", 4);
      p[4] = kHex[c >> 4];
      p[5] = kHex[c & 0x0F];
      p += 6;
    } else {
      *p++ = ch;
    }
  }
  *p++ = '"';
  return p;
}

// Makes the text written at [begin, end) a JSON string in place (room for its escapes is
// after it); returns its new end. Text mostly needs only its quotes.
char* quote_in_place(char* begin, char* end) {
  bool plain = true;
  for (const char* p = begin; p < end && plain; ++p)
    plain = plain_in_string(static_cast<unsigned char>(*p));
  if (plain) {
    std::memmove(begin + 1, begin, static_cast<std::size_t>(end - begin));
    *begin = '"';
    end[1] = '"';
    return end + 2;
  }
  const std::string text(begin, end);
  return write_string(begin, text);
}

void quote_since(std::string& out, std::size_t start) {
  const std::size_t size = out.size();
  out.resize(size + 5 * (size - start) + 2);
  char* const end = quote_in_place(out.data() + start, out.data() + size);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// A key of the program's own names, "name":, which need no escapes.
char* write_key(char* out, std::string_view key) {
  out[0] = '"';
  std::memcpy(out + 1, key.data(), key.size());
  out[key.size() + 1] = '"';
  out[key.size() + 2] = ':';
  return out + key.size() + 3;
}

// A key known when the program is built, copied in one step of its known size: a traced claim
// has some hundred of them.
template <std::size_t N>
char* write_key(char* out, const char (&key)[N]) {
  out[0] = '"';
  std::memcpy(out + 1, key, N - 1);
  out[N] = '"';
  out[N + 1] = ':';
  return out + N + 2;
}

// A column's key as written, "name":, in a row of fixed size copied in one step.
struct ColumnKey {
  static constexpr std::size_t kMost = 64;
  char text[kMost];
  std::size_t size;
};

std::vector<ColumnKey> keys_of(std::span<const ClaimColumn> columns) {
  std::vector<ColumnKey> keys;
  for (const ClaimColumn& column : columns) {
    ColumnKey key{};
    const std::string text = "\"" + column.name + "\":";
    if (text.size() > ColumnKey::kMost) throw std::logic_error("a column name too long: " + text);
    std::memcpy(key.text, text.data(), text.size());
    key.size = text.size();
    keys.push_back(key);
  }
  return keys;
}

template <std::size_t N>
void write_amount(TextBuffer& buffer, const char (&key)[N], const Decimal& value) {
  char* p = write_key(buffer.room((N - 1) + 3 + number_text::kMostChars + 1), key);
  p = number_text::write_decimal(p, value);
  *p++ = ',';
  buffer.done(p);
}

template <std::size_t N>
void write_flag(TextBuffer& buffer, const char (&key)[N], bool value) {
  char* p = write_key(buffer.room((N - 1) + 3 + 6), key);
  const std::string_view text = value ? "true," : "false,";
  std::memcpy(p, text.data(), text.size());
  buffer.done(p + text.size());
}

template <std::size_t N>
void write_count(TextBuffer& buffer, const char (&key)[N], long long value) {
  char* p = write_key(buffer.room((N - 1) + 3 + number_text::kMostChars + 1), key);
  p = number_text::write_units(p, value, 0);
  *p++ = ',';
  buffer.done(p);
}

template <std::size_t N>
void write_amounts(TextBuffer& buffer, const char (&key)[N], const std::array<Decimal, 6>& values) {
  char* p = write_key(buffer.room((N - 1) + 5 + 6 * (number_text::kMostChars + 1)), key);
  *p++ = '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) *p++ = ',';
    p = number_text::write_decimal(p, values[i]);
  }
  std::memcpy(p, "],", 2);
  buffer.done(p + 2);
}

// Bytes the program writes as they are ('{', "],", "null").
void write_bytes(TextBuffer& buffer, std::string_view bytes) {
  char* p = buffer.room(bytes.size());
  std::memcpy(p, bytes.data(), bytes.size());
  buffer.done(p + bytes.size());
}

template <std::size_t N>
void write_key_only(TextBuffer& buffer, const char (&key)[N]) {
  buffer.done(write_key(buffer.room(N + 2), key));
}

// A member "key":"text" of the program's own words, in the raw form when they are not
// printable ASCII.
void write_text_member(TextBuffer& buffer, std::string_view key, std::string_view text) {
  char* const p = write_key(buffer.room(key.size() + 3 + most_value_bytes(text.size()) + 1), key);
  char* end = quote_in_place(p, write_text(p, text));
  *end++ = ',';
  buffer.done(end);
}

// Each column as "name":value, followed by a comma. Numbers are JSON numbers; text, dates,
// fillers and raw values are strings.
void write_members(TextBuffer& buffer, std::span<const ClaimColumn> columns,
                   const std::vector<ColumnKey>& keys, const ClaimRecord& claim, bool digits) {
  // Room for the whole list at once; each column's writer is called as it was chosen.
  char* p = buffer.room(most_columns_bytes(columns, ColumnKey::kMost + 1));
  const auto writer = digits ? &ColumnWriters::digits : &ColumnWriters::plain;
  const char* const bytes = reinterpret_cast<const char*>(&claim);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ClaimColumn& column = columns[i];
    std::memcpy(p, keys[i].text, ColumnKey::kMost);
    char* const value = p + keys[i].size;
    const char* const chars = bytes + column.offset;
    Written written = Written::kText;
    char* end;
    if (column.writes_text(digits)) {
      // A string: written after its opening quote, closed when nothing in it needs an escape.
      *value = '"';
      end = (column.writers.*writer)(value + 1, column, chars, written);
      if (written == Written::kText) {
        const std::string text(value + 1, end);
        end = write_string(value, text);
      } else {
        *end++ = '"';
      }
    } else {
      end = (column.writers.*writer)(value, column, chars, written);
      if (written == Written::kText) end = quote_in_place(value, end);
    }
    *end++ = ',';
    p = end;
  }
  buffer.done(p);
}

const std::vector<ColumnKey>& claim_keys() {
  static const std::vector<ColumnKey> keys = keys_of(claim_columns());
  return keys;
}

const std::vector<ColumnKey>& reserved_keys() {
  static const std::vector<ColumnKey> keys = keys_of(reserved_columns());
  return keys;
}

// Drops the comma after the last member and closes the object.
void close_object(TextBuffer& buffer) {
  buffer.drop_last(',');
  write_bytes(buffer, "}");
}

const char* path_name(PricingPath path) {
  switch (path) {
    case PricingPath::kInitialPercentage:
      return "initial_percentage";
    case PricingPath::kLowUtilisation:
      return "low_utilisation";
    case PricingPath::kCaseMix:
      return "case_mix";
    case PricingPath::kNone:
      break;
  }
  return "none";
}

void write_trace(TextBuffer& buffer, const PricingTrace& t) {
  write_bytes(buffer, "{");
  {
    char* p = write_key(buffer.room(32), "path");
    const std::string_view path = path_name(t.path);
    *p++ = '"';
    std::memcpy(p, path.data(), path.size());
    p += path.size();
    std::memcpy(p, "\",", 2);
    buffer.done(p + 2);
  }
  write_amount(buffer, "wage_index", t.wage_index);
  write_amount(buffer, "episode_rate", t.episode_rate);
  write_key_only(buffer, "entries");
  write_bytes(buffer, "[");
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    const EntryTrace& e = t.entries[i];
    write_bytes(buffer, i > 0 ? ",{" : "{");
    write_flag(buffer, "priced", e.priced);
    write_amount(buffer, "weighted_amount", e.weighted_amount);
    write_amount(buffer, "labor_amount", e.labor_amount);
    write_amount(buffer, "nonlabor_amount", e.nonlabor_amount);
    write_amount(buffer, "supply_amount", e.supply_amount);
    write_amount(buffer, "proportion", e.proportion);
    write_amount(buffer, "payment", e.payment);
    close_object(buffer);
  }
  write_bytes(buffer, "],");
  write_key_only(buffer, "lupa");
  write_bytes(buffer, "{");
  write_amounts(buffer, "visit_amount", t.lupa.visit_amount);
  write_amounts(buffer, "line_cost", t.lupa.line_cost);
  write_count(buffer, "add_on_line", t.lupa.add_on_line);
  write_amount(buffer, "add_on_unadjusted", t.lupa.add_on_unadjusted);
  write_amount(buffer, "add_on_adjusted", t.lupa.add_on_adjusted);
  close_object(buffer);
  write_bytes(buffer, ",");
  const OutlierTrace& o = t.outlier;
  write_key_only(buffer, "outlier");
  write_bytes(buffer, "{");
  write_flag(buffer, "computed", o.computed);
  write_amount(buffer, "loss_amount", o.loss_amount);
  write_amount(buffer, "adjusted_loss", o.adjusted_loss);
  write_amount(buffer, "episode_pay_total", o.episode_pay_total);
  write_amount(buffer, "threshold", o.threshold);
  write_amounts(buffer, "imputed_cost", o.imputed_cost);
  write_count(buffer, "lines_costed", o.lines_costed);
  write_amount(buffer, "imputed_cost_total", o.imputed_cost_total);
  write_amount(buffer, "excess", o.excess);
  write_amount(buffer, "outlier_before_limit", o.outlier_before_limit);
  write_flag(buffer, "limit_applied", o.limit_applied);
  write_amount(buffer, "cap_amount", o.cap_amount);
  write_amount(buffer, "cap_room", o.cap_room);
  write_amount(buffer, "cap_left", o.cap_left);
  write_flag(buffer, "withdrawn", o.withdrawn);
  write_amount(buffer, "outlier_amount", o.outlier_amount);
  close_object(buffer);
  write_bytes(buffer, "}");
}

}  // namespace

// The exact decimal text of a trace amount ("-1234.56", as Decimal::to_string writes it).
void append_json_decimal(std::string& out, const Decimal& value) {
  const std::size_t at = out.size();
  out.resize(at + number_text::kMostChars);
  char* const end = number_text::write_decimal(out.data() + at, value);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void quote_json_value_since(std::string& out, std::size_t start) {
  quote_since(out, start);
}

void append_json_line(std::string& out, const PricingResult& priced, bool digits) {
  const ClaimRecord& claim = *priced.claim;
  TextBuffer buffer(out);
  write_bytes(buffer, "{");
  write_members(buffer, claim_columns(), claim_keys(), claim, digits);
  {
    const std::string_view status = pricing_status_name(priced.status);
    char* p = write_key(buffer.room(most_string_bytes(status.size()) + 32), kPricingStatusColumn);
    p = write_string(p, status);
    *p++ = ',';
    buffer.done(p);
  }
  std::string_view message = priced.message;
  while (!message.empty() && message.back() == ' ') message.remove_suffix(1);
  write_text_member(buffer, kReturnMessageColumn, message);
  {
    const std::string_view wage_index = priced.wage_index_row->hold_cbsa_wageind.view();
    char* p = write_key(buffer.room(most_string_bytes(wage_index.size()) + 32), kWageIndexColumn);
    if (digits) {
      p = write_string(p, wage_index);
    } else {
      ValueKind kind = ValueKind::kNumber;
      char* const value = p;
      p = write_number(value, wage_index, 4, kind);
      if (kind == ValueKind::kText) p = quote_in_place(value, p);
    }
    *p++ = ',';
    buffer.done(p);
  }
  write_text_member(buffer, kCalculatorColumn, priced.calculator);
  write_members(buffer, reserved_columns(), reserved_keys(), claim, digits);
  write_key_only(buffer, "trace");
  if (priced.trace != nullptr)
    write_trace(buffer, *priced.trace);
  else
    write_bytes(buffer, "null");
  write_bytes(buffer, "}\n");
}

void append_json_claim(std::string& out, const ClaimRecord& claim, bool digits) {
  TextBuffer buffer(out);
  write_bytes(buffer, "{");
  write_members(buffer, claim_columns(), claim_keys(), claim, digits);
  write_members(buffer, reserved_columns(), reserved_keys(), claim, digits);
  buffer.flush();
  out.back() = '}';
  out.push_back('\n');
}

}  // namespace quorvelin
