#include "formats/claim_json.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "formats/column_values.hpp"

namespace quorvelin {
namespace {

// Field text reaches here printable (append_text writes any other in the raw form); a control
// byte of the program's own text would still be escaped, so the line stays valid JSON.
void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20 || c >= 0x7F) {
      out.append("\\u00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

// Keys are the program's own names, which need no escapes.
void append_key(std::string& out, std::string_view key) {
  out.push_back('"');
  out.append(key);
  out.append("\":", 2);
}

// A key known when the program is built, written in one step of its known size: a traced
// claim has some four hundred keys.
template <std::size_t N>
void append_key(std::string& out, const char (&key)[N]) {
  const std::size_t at = out.size();
  out.resize(at + N + 2);
  char* p = out.data() + at;
  p[0] = '"';
  std::memcpy(p + 1, key, N - 1);
  p[N] = '"';
  p[N + 1] = ':';
}

// Each column's key as written, "name":, made once.
std::vector<std::string> keys_of(std::span<const ClaimColumn> columns) {
  std::vector<std::string> keys;
  for (const ClaimColumn& column : columns) keys.push_back("\"" + column.name + "\":");
  return keys;
}

template <std::size_t N>
void append_amount(std::string& out, const char (&key)[N], const Decimal& value) {
  append_key(out, key);
  append_json_decimal(out, value);
  out.push_back(',');
}

template <std::size_t N>
void append_flag(std::string& out, const char (&key)[N], bool value) {
  append_key(out, key);
  out.append(value ? "true" : "false");
  out.push_back(',');
}

template <std::size_t N>
void append_amounts(std::string& out, const char (&key)[N], const std::array<Decimal, 6>& values) {
  append_key(out, key);
  out.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_decimal(out, values[i]);
  }
  out.append("],");
}

// Makes the text appended since `start` a JSON string.
void quote_since(std::string& out, std::size_t start) {
  bool plain = true;
  for (std::size_t i = start; i < out.size() && plain; ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  }
  if (plain) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
    out.push_back('"');
    return;
  }
  const std::string text = out.substr(start);
  out.resize(start);
  append_string(out, text);
}

// Text as a JSON string, in the raw form when it is not printable ASCII.
void append_text_member(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  append_text(out, text);
  quote_since(out, start);
}

// A number as its JSON number, or the raw form as a string.
void append_number_member(std::string& out, std::string_view chars, int scale) {
  const std::size_t start = out.size();
  if (append_number(out, chars, scale) == ValueKind::kText) quote_since(out, start);
}

// Each column as "name":value, followed by a comma. Numbers are JSON numbers; text, dates,
// fillers and raw values are strings.
void append_members(std::string& out, std::span<const ClaimColumn> columns,
                    const std::vector<std::string>& keys, const ClaimRecord& claim, bool digits) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ClaimColumn& column = columns[i];
    out.append(keys[i]);
    const std::size_t start = out.size();
    if (append_column_value(out, column, claim, digits) == ValueKind::kText)
      quote_since(out, start);
    out.push_back(',');
  }
}

const std::vector<std::string>& claim_keys() {
  static const std::vector<std::string> keys = keys_of(claim_columns());
  return keys;
}

const std::vector<std::string>& reserved_keys() {
  static const std::vector<std::string> keys = keys_of(reserved_columns());
  return keys;
}

// Drops the comma after the last member and closes the object.
void close_object(std::string& out) {
  if (out.back() == ',') out.pop_back();
  out.push_back('}');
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

void append_trace(std::string& out, const PricingTrace& t) {
  out.push_back('{');
  append_key(out, "path");
  append_string(out, path_name(t.path));
  out.push_back(',');
  append_amount(out, "wage_index", t.wage_index);
  append_amount(out, "episode_rate", t.episode_rate);
  append_key(out, "entries");
  out.push_back('[');
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    const EntryTrace& e = t.entries[i];
    if (i > 0) out.push_back(',');
    out.push_back('{');
    append_flag(out, "priced", e.priced);
    append_amount(out, "weighted_amount", e.weighted_amount);
    append_amount(out, "labor_amount", e.labor_amount);
    append_amount(out, "nonlabor_amount", e.nonlabor_amount);
    append_amount(out, "supply_amount", e.supply_amount);
    append_amount(out, "proportion", e.proportion);
    append_amount(out, "payment", e.payment);
    close_object(out);
  }
  out.append("],");
  append_key(out, "lupa");
  out.push_back('{');
  append_amounts(out, "visit_amount", t.lupa.visit_amount);
  append_amounts(out, "line_cost", t.lupa.line_cost);
  append_key(out, "add_on_line");
  out.append(std::to_string(t.lupa.add_on_line)).push_back(',');
  append_amount(out, "add_on_unadjusted", t.lupa.add_on_unadjusted);
  append_amount(out, "add_on_adjusted", t.lupa.add_on_adjusted);
  close_object(out);
  out.push_back(',');
  const OutlierTrace& o = t.outlier;
  append_key(out, "outlier");
  out.push_back('{');
  append_flag(out, "computed", o.computed);
  append_amount(out, "loss_amount", o.loss_amount);
  append_amount(out, "adjusted_loss", o.adjusted_loss);
  append_amount(out, "episode_pay_total", o.episode_pay_total);
  append_amount(out, "threshold", o.threshold);
  append_amounts(out, "imputed_cost", o.imputed_cost);
  append_key(out, "lines_costed");
  out.append(std::to_string(o.lines_costed)).push_back(',');
  append_amount(out, "imputed_cost_total", o.imputed_cost_total);
  append_amount(out, "excess", o.excess);
  append_amount(out, "outlier_before_limit", o.outlier_before_limit);
  append_flag(out, "limit_applied", o.limit_applied);
  append_amount(out, "cap_amount", o.cap_amount);
  append_amount(out, "cap_room", o.cap_room);
  append_amount(out, "cap_left", o.cap_left);
  append_flag(out, "withdrawn", o.withdrawn);
  append_amount(out, "outlier_amount", o.outlier_amount);
  close_object(out);
  out.push_back('}');
}

}  // namespace

// The exact decimal text of a trace amount ("-1234.56", as Decimal::to_string writes it),
// without building a string for it: a traced claim carries some hundred of them.
void append_json_decimal(std::string& out, const Decimal& value) {
  const Decimal::Units units = value.units();
  const int scale = value.scale() > 0 ? value.scale() : 0;
  auto magnitude = static_cast<unsigned __int128>(units < 0 ? -units : units);
  char digits[48];
  char* const end = digits + sizeof digits;
  char* p = end;
  if (magnitude <= UINT64_MAX) {
    auto small = static_cast<std::uint64_t>(magnitude);
    do {
      *--p = static_cast<char>('0' + small % 10);
      small /= 10;
    } while (small != 0);
  } else {
    do {
      *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
      magnitude /= 10;
    } while (magnitude != 0);
  }
  while (end - p <= scale) *--p = '0';
  if (units < 0) out.push_back('-');
  out.append(p, static_cast<std::size_t>(end - p - scale));
  if (scale > 0) {
    out.push_back('.');
    out.append(end - scale, static_cast<std::size_t>(scale));
  }
}

void quote_json_value_since(std::string& out, std::size_t start) {
  quote_since(out, start);
}

void append_json_line(std::string& out, const PricingResult& priced, bool digits) {
  const ClaimRecord& claim = *priced.claim;
  out.push_back('{');
  append_members(out, claim_columns(), claim_keys(), claim, digits);
  append_key(out, kPricingStatusColumn);
  append_string(out, pricing_status_name(priced.status));
  out.push_back(',');
  std::string_view message = priced.message;
  while (!message.empty() && message.back() == ' ') message.remove_suffix(1);
  append_key(out, kReturnMessageColumn);
  append_text_member(out, message);
  out.push_back(',');
  append_key(out, kWageIndexColumn);
  const std::string_view wage_index = priced.wage_index_row->hold_cbsa_wageind.view();
  if (digits)
    append_string(out, wage_index);
  else
    append_number_member(out, wage_index, 4);
  out.push_back(',');
  append_key(out, kCalculatorColumn);
  append_text_member(out, priced.calculator);
  out.push_back(',');
  append_members(out, reserved_columns(), reserved_keys(), claim, digits);
  append_key(out, "trace");
  if (priced.trace != nullptr)
    append_trace(out, *priced.trace);
  else
    out.append("null");
  out.append("}\n");
}

void append_json_claim(std::string& out, const ClaimRecord& claim, bool digits) {
  out.push_back('{');
  append_members(out, claim_columns(), claim_keys(), claim, digits);
  append_members(out, reserved_columns(), reserved_keys(), claim, digits);
  out.back() = '}';
  out.push_back('\n');
}

}  // namespace quorvelin
