/*
 * Builds the header and rows of a comparison in CSV or JSON Lines. A RowWriter places the commas,
 * keys and quotes, so one sequence of calls serves both formats, while the CSV header is put
 * together separately and has to keep the same order as the rows. Values are appended first and
 * then quoted in place from the offset where they began. The column lookup also turns the raw keys
 * of the summary's buckets into text.
 */
#include "batch/compare_columns.hpp"

#include <algorithm>
#include <cstring>

#include "batch/run_summary.hpp"
#include "formats/claim_columns.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"
#include "formats/column_values.hpp"

namespace quorvelin {
namespace {

// The key's number is the index, so the list must stand in the order CompareKey declares its
// values, and each name must be one find_claim_column knows. The lookup happens once, on the first
// call.
const ClaimColumn& column_of(CompareKey key) {
  static const ClaimColumn* const columns[] = {
      find_claim_column("hha_claim_id"), find_claim_column("hha_provider_id"),
      find_claim_column("hha_cbsa"), find_claim_column("hha_hrg_output_code_1"),
      find_claim_column("hha_rtc")};
  return *columns[static_cast<std::size_t>(key)];
}

const ClaimColumn& total_payment_column() {
  static const ClaimColumn* const column = find_claim_column("hha_total_payment");
  return *column;
}

// append_side takes these names by index and the header takes them in order, so a new name needs a
// matching call there.
constexpr const char* kSideColumns[] = {"case_mix_group", "rtc", "status", "total_payment"};

// One value of a row: `kind` tells whether it was written as a number or as text.
void close_value(std::string& out, ClaimFormat to, std::size_t start, ValueKind kind) {
  if (to == ClaimFormat::kCsv) {
    quote_csv_value_since(out, start);
  } else if (kind == ValueKind::kText) {
    quote_json_value_since(out, start);
  }
}

class RowWriter {
 public:
  RowWriter(std::string& out, ClaimFormat to) : out_(out), to_(to) {
    if (to_ == ClaimFormat::kJsonl) out_.push_back('{');
  }

  // Starts a value: its key in JSON, the comma before it in both.
  std::size_t begin(std::string_view name) {
    // The offset returned lies after the key, so quoting from it wraps the value alone.
    if (!first_) out_.push_back(',');
    first_ = false;
    if (to_ == ClaimFormat::kJsonl) out_.append("\"").append(name).append("\":");
    return out_.size();
  }
  void value(std::string_view name, std::string_view text, ValueKind kind) {
    const std::size_t start = begin(name);
    out_.append(text);
    close_value(out_, to_, start, kind);
  }
  void column(std::string_view name, const ClaimColumn& column, const ClaimRecord& claim) {
    const std::size_t start = begin(name);
    // The argument appends the value before close_value is entered, which then finds it between
    // start and the end of the string.
    close_value(out_, to_, start, append_column_value(out_, column, claim, false));
  }
  // A whole priced claim as price writes it: its CSV row's values, or its JSON object.
  void priced(std::string_view name, const PricingResult& side, bool digits) {
    // The offset is not needed: the row or object appended next brings its own quoting. In CSV
    // this one comma precedes many values.
    begin(name);
    if (to_ == ClaimFormat::kCsv)
      append_csv_row(out_, side, digits);
    else
      append_json_line(out_, side, digits);
    out_.pop_back();  // the line end
  }
  void end() { out_.append(to_ == ClaimFormat::kJsonl ? "}\n" : "\n"); }

 private:
  std::string& out_;
  ClaimFormat to_;
  bool first_ = true;
};

void append_side(RowWriter& row, const char* side, const PricingResult& pricing) {
  const std::string prefix = std::string(side) + "_";
  const ClaimRecord& claim = *pricing.claim;
  row.column(prefix + kSideColumns[0], column_of(CompareKey::kCaseMixGroup), claim);
  row.column(prefix + kSideColumns[1], column_of(CompareKey::kReturnCode), claim);
  row.value(prefix + kSideColumns[2], pricing_status_name(pricing.status), ValueKind::kText);
  row.column(prefix + kSideColumns[3], total_payment_column(), claim);
}

// The names of price's CSV columns, each after `prefix`.
std::string prefixed_csv_header(const std::string& prefix) {
  const std::string names = csv_output_header();
  std::string out;
  std::size_t at = 0;
  // The header must end in a newline, by which the last name is found. With the prefix "current_",
  // "a,b\n" becomes ",current_a,current_b", ready to follow other names.
  while (at < names.size()) {
    const std::size_t end = names.find_first_of(",\n", at);
    out.append(",").append(prefix).append(names, at, end - at);
    at = end + 1;
  }
  return out;
}

}  // namespace

// Lays the raw bytes into a zeroed claim and formats them as a column, so a key reads as it does
// in a row. Bytes beyond the column's width are dropped.
std::string compare_key_text(std::string_view bytes, CompareKey key) {
  const ClaimColumn& column = column_of(key);
  ClaimRecord scratch{};
  std::memcpy(column.data(scratch), bytes.data(), std::min(bytes.size(), column.width));
  std::string text;
  append_column_value(text, column, scratch, false);
  return text;
}

std::string compare_header(ClaimFormat to, bool full) {
  // JSON Lines has its names in each row, so nothing goes before the first.
  if (to != ClaimFormat::kCsv) return {};
  std::string header = "hha_claim_id,hha_provider_id,hha_cbsa";
  for (const char* side : {"current", "proposed"})
    for (const char* name : kSideColumns) header.append(",").append(side).append("_").append(name);
  header.append(",difference");
  if (full) header.append(prefixed_csv_header("current_")).append(prefixed_csv_header("proposed_"));
  return header + "\n";
}

void append_compare_row(std::string& out, ClaimFormat to, const ComparedClaim& claim, bool full) {
  RowWriter row(out, to);
  const ClaimRecord& record = *claim.current.claim;
  row.column("hha_claim_id", column_of(CompareKey::kClaimId), record);
  row.column("hha_provider_id", column_of(CompareKey::kProvider), record);
  row.column("hha_cbsa", column_of(CompareKey::kCbsa), record);
  append_side(row, "current", claim.current);
  append_side(row, "proposed", claim.proposed);
  row.value("difference", cents_text(claim.entry.difference_cents()), ValueKind::kNumber);
  // These two names show only in JSON; in CSV the values fall under the prefixed columns that
  // compare_header adds for full.
  if (full) {
    row.priced("current_claim", claim.current, claim.digits);
    row.priced("proposed_claim", claim.proposed, claim.digits);
  }
  row.end();
}

}  // namespace quorvelin
