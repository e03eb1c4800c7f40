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
  // A byte-order mark at the body's start is skipped.
  explicit CsvTextRows(std::string_view text) : rest_(text) {
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
  }
  // Rows of a body from a row's start, after `lines` lines.
  CsvTextRows(std::string_view rows, std::size_t lines) : rest_(rows), line_(lines) {}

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
  // The line the last row began on, and the lines read.
  std::size_t row_line() const { return row_line_; }
  std::size_t lines() const { return line_; }
  // The bytes not yet read.
  std::size_t left() const { return rest_.size(); }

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
  std::size_t line_ = 0;
  std::size_t row_line_ = 0;
  std::string row_;  // the row being split: quoted values are unquoted in place
};

class CsvClaims : public ClaimSource {
 public:
  explicit CsvClaims(std::string_view body) : rows_(body) {}
  // The rows of a piece of a body, under its header's columns.
  CsvClaims(std::string_view rows, const CsvColumns& columns, std::size_t claims, std::size_t lines)
      : rows_(rows, lines), claims_(claims), columns_(columns) {}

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
  const CsvColumns& columns() const { return columns_; }
  std::size_t left() const { return rows_.left(); }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    error.field.clear();
    const CsvTextRows::Result got = rows_.next(cells_, error.error);
    if (got == CsvTextRows::Result::kEnd) return Result::kEnd;
    ++claims_;
    if (got != CsvTextRows::Result::kMalformed &&
        claim_from_csv_row(cells_, columns_, claim, error))
      return Result::kClaim;
    error.error = claim_fault(claims_, rows_.row_line(), error);
    return Result::kError;
  }
  std::size_t lines_read() const override { return rows_.lines(); }

 private:
  CsvTextRows rows_;
  std::size_t claims_ = 0;
  CsvColumns columns_;
  std::vector<std::string_view> cells_;
};

// The rows after a CSV body's header, cut at row ends as its reader cuts them, as far as the
// body has arrived.
class CsvPieces : public BodyPieces {
 public:
  CsvPieces(std::string_view body, std::size_t bytes) : body_(body), bytes_(bytes) {
    ends_.reserve(most_pieces(body.size(), bytes));
  }
  std::size_t count() const override { return ends_.size(); }
  std::size_t size(std::size_t piece) const override { return text(piece).size(); }
  std::unique_ptr<ClaimSource> read(std::size_t piece, std::size_t claims,
                                    std::size_t lines) const override {
    // The first piece's lines follow the header's.
    return std::make_unique<CsvClaims>(text(piece), columns_, claims,
                                       lines + (piece == 0 ? header_lines_ : 0));
  }

  bool cut(std::size_t arrived, bool whole) override {
    if (whole) arrived = body_.size();
    if (!header_read_ && !read_header(arrived, whole)) return false;
    if (!header_read_ || cut_whole_) return true;
    const char* const begin = body_.data();
    const char* const end = begin + arrived;
    while (!row_too_long_ && scanned_ < arrived) {
      bool open = false;
      std::size_t inside = 0;
      const char* found = find_csv_row_end(begin + scanned_, end, open, inside);
      if (found == nullptr) {
        // A row longer than any row read is refused within its piece; it is not looked at
        // again as more of it arrives.
        row_too_long_ = arrived - scanned_ > kMostCsvRowBytes;
        break;  // the row goes on past what has arrived, or is the last row
      }
      scanned_ = static_cast<std::size_t>(found + 1 - begin);
      if (scanned_ - piece_ >= bytes_) {
        ends_.push_back(scanned_);
        piece_ = scanned_;
      }
    }
    if (whole) {
      if (piece_ < body_.size() || ends_.empty()) ends_.push_back(body_.size());
      cut_whole_ = true;
    }
    return true;
  }

 private:
  // The rows of piece `piece`, read while more pieces are cut: `ends_` is never moved.
  std::string_view text(std::size_t piece) const {
    const std::size_t* ends = ends_.data();
    const std::size_t begin = piece == 0 ? rows_at_ : ends[piece - 1];
    return body_.substr(begin, ends[piece] - begin);
  }

  // The header, once its row has arrived whole: another row begins after it, or the body ends.
  // False when the body has no header of claim fields.
  bool read_header(std::size_t arrived, bool whole) {
    CsvClaims header(body_.substr(0, arrived));
    ClaimError error;
    const bool read = header.read_header(error);
    if (header.left() == 0 && !whole) return true;  // its row may go on
    if (!read) return false;
    header_read_ = true;
    columns_ = header.columns();
    header_lines_ = header.lines_read();
    rows_at_ = scanned_ = piece_ = arrived - header.left();
    return true;
  }

  std::string_view body_;
  std::size_t bytes_;
  bool header_read_ = false;
  CsvColumns columns_;
  std::size_t header_lines_ = 0;
  std::size_t rows_at_ = 0;
  std::size_t scanned_ = 0;  // rows are found up to here
  std::size_t piece_ = 0;    // where the piece being cut begins
  bool row_too_long_ = false;
  bool cut_whole_ = false;
  std::vector<std::size_t> ends_;  // where each piece ends; never moved, since it has room
};

}  // namespace

std::unique_ptr<BodyPieces> csv_body_pieces(std::string_view body, std::size_t bytes) {
  return std::make_unique<CsvPieces>(body, bytes);
}

std::unique_ptr<ClaimSource> csv_claims(std::string_view body, ClaimError& error) {
  auto claims = std::make_unique<CsvClaims>(body);
  if (!claims->read_header(error)) return nullptr;
  return claims;
}

bool csv_body_header(std::string_view body, CsvColumns& columns, std::size_t& rows_at,
                     ClaimError& error) {
  CsvClaims claims(body);
  if (!claims.read_header(error)) return false;
  columns = claims.columns();
  rows_at = body.size() - claims.left();
  return true;
}

}  // namespace quorvelin
