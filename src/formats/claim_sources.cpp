#include "formats/claim_sources.hpp"

#include <algorithm>
#include <vector>

#include "formats/claim_csv.hpp"

namespace quorvelin {
namespace {

// The rows of CSV text, cut and split by batch pricing's own rules: a row ends at the first
// line end outside double quotes, and empty rows are passed over.
class CsvTextRows {
 public:
  enum class Result { kRow, kEnd, kMalformed };
  // `lines` counts the lines before the text; at the body's start a byte-order mark is skipped.
  CsvTextRows(std::string_view text, std::size_t lines) : rest_(text), line_(lines) {
    if (lines == 0 && rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
  }

  // The rows still to come, as `next` would give them, no further than `most` + 1.
  std::size_t count(std::size_t most) const {
    std::string_view rest = rest_;
    std::size_t claims = 0;
    while (claims <= most && !rest.empty()) {
      const Cut cut = cut_row(rest);
      // A row that is refused ends the body's claims.
      if (cut.unclosed || cut.size > kMostCsvRowBytes) return claims + 1;
      if (!cut.blank) ++claims;
    }
    return claims;
  }

  Result next(std::vector<std::string_view>& cells, std::string& why) {
    for (;;) {
      if (rest_.empty()) return Result::kEnd;
      const char* begin = rest_.data();
      const Cut cut = cut_row(rest_);
      const std::size_t size = cut.size;
      row_line_ = line_ + 1;
      line_ += 1 + cut.inside;
      if (cut.unclosed) {
        why = "the body ends inside a quoted value";
        return Result::kMalformed;
      }
      if (size > kMostCsvRowBytes) {
        why = std::string("a row is longer than ")
                  .append(std::to_string(kMostCsvRowBytes))
                  .append(" bytes");
        return Result::kMalformed;
      }
      if (cut.blank) continue;
      row_.assign(begin, size);
      return split_csv_row(row_.data(), row_.data() + row_.size(), cells, why) ? Result::kRow
                                                                               : Result::kMalformed;
    }
  }
  // The line the last row began on.
  std::size_t row_line() const { return row_line_; }

 private:
  // One row taken from the front of `rest`: its size without the line end, the line ends
  // inside its quoted values, whether the body ends inside a quoted value, and whether the row
  // is empty (passed over).
  struct Cut {
    std::size_t size;
    std::size_t inside;
    bool unclosed;
    bool blank;
  };
  static Cut cut_row(std::string_view& rest) {
    const char* begin = rest.data();
    bool open = false;
    std::size_t inside = 0;
    const char* found = find_csv_row_end(begin, begin + rest.size(), open, inside);
    const std::size_t size =
        found != nullptr ? static_cast<std::size_t>(found - begin) : rest.size();
    rest.remove_prefix(std::min(size + 1, rest.size()));
    return {size, inside, found == nullptr && open, size == 0 || (size == 1 && *begin == '\r')};
  }

  std::string_view rest_;
  std::size_t line_;
  std::size_t row_line_ = 0;
  std::string row_;  // the row being split: quoted values are unquoted in place
};

class CsvClaims : public ClaimSource {
 public:
  // `place` counts the lines and claims of the body before `text`.
  CsvClaims(std::string_view text, CsvPlace place) : rows_(text, place.lines), place_(place) {}

  bool read_header(ClaimError& error) {
    const CsvTextRows::Result got = rows_.next(cells_, error.error);
    if (got == CsvTextRows::Result::kEnd) {
      error.error = "the body holds no header row of field names";
      return false;
    }
    if (got == CsvTextRows::Result::kMalformed || !read_csv_header(cells_, columns_, error)) {
      error.error = "the header row: " + error.error;
      return false;
    }
    return true;
  }
  void use_columns(const CsvColumns& columns) { columns_ = columns; }
  const CsvColumns& columns() const { return columns_; }

  std::size_t count(std::size_t most) const override { return rows_.count(most); }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    error.field.clear();
    const CsvTextRows::Result got = rows_.next(cells_, error.error);
    if (got == CsvTextRows::Result::kEnd) return Result::kEnd;
    ++place_.claims;
    if (got != CsvTextRows::Result::kMalformed &&
        claim_from_csv_row(cells_, columns_, claim, error))
      return Result::kClaim;
    error.error = claim_fault(place_.claims, rows_.row_line(), error);
    return Result::kError;
  }

 private:
  CsvTextRows rows_;
  CsvPlace place_;
  CsvColumns columns_;
  std::vector<std::string_view> cells_;
};

}  // namespace

std::unique_ptr<ClaimSource> csv_claims(std::string_view body, ClaimError& error) {
  auto claims = std::make_unique<CsvClaims>(body, CsvPlace{});
  if (!claims->read_header(error)) return nullptr;
  return claims;
}

bool csv_parts(std::string_view body, std::size_t parts, CsvParts& cut, ClaimError& error) {
  // A quoted value may hold a line end, so only a body without quotes is cut at lines.
  if (parts < 2 || body.find('"') != std::string_view::npos) return false;
  std::size_t header_end = 0;
  std::size_t lines = 0;
  for (;;) {
    const std::size_t nl = body.find('\n', header_end);
    if (nl == std::string_view::npos) return false;
    ++lines;
    const std::string_view line = body.substr(header_end, nl - header_end);
    header_end = nl + 1;
    if (!line.empty() && line != "\r") break;
  }
  CsvClaims header(body.substr(0, header_end), CsvPlace{});
  if (!header.read_header(error)) {
    cut.failed = true;
    return false;
  }
  cut.columns = header.columns();
  // Each part ends at a line end; the lines and claims before it are counted as it is cut.
  const std::size_t size = (body.size() - header_end) / parts + 1;
  CsvPlace place{lines, 0};
  std::size_t begin = header_end;
  while (begin < body.size()) {
    std::size_t end = std::min(body.size(), begin + size);
    const std::size_t nl = body.find('\n', end == 0 ? 0 : end - 1);
    end = nl == std::string_view::npos ? body.size() : nl + 1;
    cut.parts.push_back({body.substr(begin, end - begin), place});
    for (std::size_t at = begin; at < end;) {
      const std::size_t next = std::min(body.find('\n', at), end - 1) + 1;
      const std::string_view line = body.substr(at, next - at);
      ++place.lines;
      if (line != "\n" && line != "\r\n") ++place.claims;
      at = next;
    }
    begin = end;
  }
  cut.claims = place.claims;
  return true;
}

std::unique_ptr<ClaimSource> csv_part_claims(const CsvParts& cut, std::size_t part) {
  auto claims = std::make_unique<CsvClaims>(cut.parts[part].text, cut.parts[part].place);
  claims->use_columns(cut.columns);
  return claims;
}

}  // namespace quorvelin
