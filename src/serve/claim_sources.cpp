/*
 * Turns a request body into a stream of claims, pulled one at a time through next. JSON arrays,
 * single objects, JSON lines and CSV each have a source, and they all end in the same CSV header
 * and row rules, so a value is judged alike in each form. Errors carry the claim's number and,
 * where one can be blamed, the field. A large CSV body can also be cut by csv_parts into pieces
 * that csv_part_claims reads independently, with numbering that still refers to the whole body.
 */
#include "serve/claim_sources.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "batch/byte_streams.hpp"
#include "batch/claim_csv.hpp"
#include "serve/price_request.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;

// A list of claim objects nests two deep; a value nested deeper is refused by its field, and
// anything deeper still is not read at all.
constexpr int kDeepestValue = 3;
// Thrown out of the parser's callback to abandon the parse at once; returning false there would
// only discard the value and read on.
struct NestedTooDeep {};

// On failure `why` is a fragment that callers put after their own words, such as "the body is ".
bool parse_json(std::string_view text, json& document, std::string& why) {
  try {
    document = json::parse(text.begin(), text.end(), [](int depth, json::parse_event_t, json&) {
      if (depth > kDeepestValue) throw NestedTooDeep{};
      return true;
    });
    return true;
  } catch (const json::parse_error& e) {
    std::string_view what = e.what();
    // The library's message starts with a bracketed label, as in "[json.exception.parse_error.101]
    // parse error at ..."; only the part after "] " is kept.
    const std::size_t label = what.find("] ");
    if (label != std::string_view::npos) what.remove_prefix(label + 2);
    why = "not valid JSON: " + std::string(what);
  } catch (const NestedTooDeep&) {
    why = "arrays or objects nest deeper than a list of claim objects";
  }
  return false;
}

// The column of a header that read_csv_header refused: the first that it refuses alone, or
// else the first that appears twice.
std::string refused_column(const std::vector<std::string>& names, std::size_t count) {
  // Names are tried as headers of one column, where a repeat cannot show. For A, B, A all three
  // pass alone, and the second loop then returns A at index 2. The result is empty when neither
  // loop finds a culprit.
  CsvColumns columns;
  std::string why;
  std::vector<std::string> one(1);
  for (std::size_t i = 0; i < count; ++i) {
    one[0] = names[i];
    if (!read_csv_header(one, 1, columns, why)) return names[i];
  }
  for (std::size_t i = 0; i < count; ++i)
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
        names.begin() + static_cast<std::ptrdiff_t>(i))
      return names[i];
  return {};
}

// The field of a row that claim_from_csv_row refused: the first whose value it refuses alone.
std::string refused_field(const std::vector<std::string>& cells, std::size_t count,
                          const CsvColumns& columns) {
  // A row with too many or too few cells has no single field to blame, so the name stays empty.
  if (count != columns.fields.size()) return {};
  CsvColumns one;
  std::vector<std::string> cell(1);
  ClaimRecord scratch;
  std::string why;
  for (std::size_t i = 0; i < count; ++i) {
    // A null entry is a column without a field, so there is no value to try and no name to report.
    if (columns.fields[i] == nullptr) continue;
    one.fields.assign(1, columns.fields[i]);
    cell[0] = cells[i];
    if (!claim_from_csv_row(cell, 1, one, scratch, why)) return columns.fields[i]->name;
  }
  return {};
}

// A JSON value as the CSV cell that carries it.
bool cell_of(const json& value, std::string& cell) {
  // Booleans, nulls, arrays and objects have no cell form: they give false and leave `cell` as it
  // was.
  switch (value.type()) {
    case json::value_t::string:
      cell = value.get_ref<const std::string&>();
      return true;
    case json::value_t::number_integer:
      cell = std::to_string(value.get<std::int64_t>());
      return true;
    case json::value_t::number_unsigned:
      cell = std::to_string(value.get<std::uint64_t>());
      return true;
    case json::value_t::number_float:
      cell = value.dump();  // the shortest form that reads back as the same number: 155.05
      return true;
    default:
      return false;
  }
}

std::string claim_label(std::size_t number) {
  return "claim " + std::to_string(number) + ": ";
}

// Reads claim objects through the CSV reader's own rules, so a value means in a request what
// it means in a claim file.
class ObjectReader {
 public:
  // The object's keys become a header row and its values the data row under it. The columns are
  // therefore worked out anew for each object, and objects in one body may have different keys or
  // order.
  bool read(const json& object, ClaimRecord& claim, std::string& why, std::string& field) {
    if (!object.is_object()) {
      why = "a claim is a JSON object of field names and values, not " +
            std::string(object.type_name());
      return false;
    }
    names_.clear();
    // The cells only ever grow, so their strings' room is reused. Entries past `count` may hold
    // values of an earlier object, which is why `count` goes along with them.
    cells_.resize(std::max(cells_.size(), object.size()));
    std::size_t count = 0;
    for (auto it = object.begin(); it != object.end(); ++it, ++count) {
      names_.push_back(it.key());
      if (!cell_of(it.value(), cells_[count])) {
        why = "the value of " + it.key() + " is " + std::string(it.value().type_name()) +
              "; give a string or a number";
        field = it.key();
        return false;
      }
    }
    if (!read_csv_header(names_, count, columns_, why)) {
      field = refused_column(names_, count);
      return false;
    }
    if (!claim_from_csv_row(cells_, count, columns_, claim, why)) {
      field = refused_field(cells_, count, columns_);
      return false;
    }
    return true;
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> cells_;
  CsvColumns columns_;
};

class JsonClaims : public ClaimSource {
 public:
  JsonClaims(json document, bool single) : document_(std::move(document)), single_(single) {}

  Result next(ClaimRecord& claim, RequestError& error) override {
    const std::size_t count = single_ ? 1 : document_.size();
    // An empty array ends at once, without an error.
    if (next_ == count) return Result::kEnd;
    const json& object = single_ ? document_ : document_[next_];
    // Moving on before the read makes the number in the label start at 1, and lets a call after an
    // error go on to the following claim.
    ++next_;
    std::string why;
    if (reader_.read(object, claim, why, error.field)) return Result::kClaim;
    error.error = single_ ? why : claim_label(next_) + why;
    return Result::kError;
  }

 private:
  json document_;
  bool single_;
  std::size_t next_ = 0;
  ObjectReader reader_;
};

// Holds a view of the body, not a copy, so the body must outlive this source. Lines are parsed as
// they are reached: claims before a broken line have already been given out.
class JsonLineClaims : public ClaimSource {
 public:
  explicit JsonLineClaims(std::string_view body) : rest_(body) {}

  Result next(ClaimRecord& claim, RequestError& error) override {
    std::string_view line;
    do {
      if (rest_.empty()) return Result::kEnd;
      // A last line without a line end gives npos, cut to the size here; the second min keeps
      // remove_prefix from running past the end.
      const std::size_t end = std::min(rest_.find('\n'), rest_.size());
      line = rest_.substr(0, end);
      rest_.remove_prefix(std::min(end + 1, rest_.size()));
      ++line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    } while (line.find_first_not_of(" \t") == std::string_view::npos);
    ++claims_;
    const std::string label =
        "claim " + std::to_string(claims_) + " (line " + std::to_string(line_) + "): ";
    json object;
    std::string why;
    if (!parse_json(line, object, why)) {
      error.error = label + why;
      return Result::kError;
    }
    if (reader_.read(object, claim, why, error.field)) return Result::kClaim;
    error.error = label + why;
    return Result::kError;
  }

 private:
  std::string_view rest_;
  std::size_t line_ = 0;
  std::size_t claims_ = 0;
  ObjectReader reader_;
};

// Upper bound for the line buffer, 4,194,304 bytes; a smaller text gets a smaller buffer.
constexpr std::size_t kLongestCsvLine = std::size_t{1} << 22;

// The body read by the batch CSV reader, which reads lines from a descriptor: an anonymous
// in-memory file holds the body for it (nothing is written to disk).
class CsvClaims : public ClaimSource {
 public:
  // `place` counts the lines and claims of the body before these rows.
  CsvClaims(int fd, std::size_t buffer, CsvPlace place)
      : fd_(fd), lines_(fd, buffer), rows_(lines_), place_(place) {}
  // The descriptor belongs to this object from construction on.
  ~CsvClaims() override { ::close(fd_); }

  // Takes the first row as the header. Either this or use_columns must come before next, which
  // reads each row by the columns they set.
  bool read_header(RequestError& error) {
    std::string why;
    const CsvRowReader::Result got = rows_.next(cells_, count_, why);
    if (got == CsvRowReader::Result::kEnd) {
      error.error = "the body holds no header row of field names";
      return false;
    }
    if (got == CsvRowReader::Result::kMalformed) {
      error.error = "the header row: " + why;
      return false;
    }
    if (!read_csv_header(cells_, count_, columns_, why)) {
      error.error = "the header row: " + why;
      error.field = refused_column(cells_, count_);
      return false;
    }
    return true;
  }
  void use_columns(const CsvColumns& columns) { columns_ = columns; }
  const CsvColumns& columns() const { return columns_; }

  Result next(ClaimRecord& claim, RequestError& error) override {
    std::string why;
    const CsvRowReader::Result got = rows_.next(cells_, count_, why);
    if (got == CsvRowReader::Result::kEnd) return Result::kEnd;
    // Counted before the row is judged, so a malformed row takes a number too and later claims
    // keep their place.
    ++place_.claims;
    const std::string label = "claim " + std::to_string(place_.claims) + " (line " +
                              std::to_string(place_.lines + rows_.row_line()) + "): ";
    if (got == CsvRowReader::Result::kMalformed) {
      error.error = label + why;
      return Result::kError;
    }
    if (claim_from_csv_row(cells_, count_, columns_, claim, why)) return Result::kClaim;
    error.error = label + why;
    error.field = refused_field(cells_, count_, columns_);
    return Result::kError;
  }

 private:
  int fd_;
  LineInput lines_;
  CsvRowReader rows_;
  CsvPlace place_;
  CsvColumns columns_;
  std::vector<std::string> cells_;
  std::size_t count_ = 0;
};

// Writing leaves the file offset at the end; without the rewind the reader would find nothing.
bool write_whole(int fd, std::string_view bytes) {
  return write_all(fd, bytes) && ::lseek(fd, 0, SEEK_SET) == 0;
}

}  // namespace

// The body is parsed whole before the first claim, so a syntax error anywhere refuses all of it.
// `single` is set only once the parse has succeeded, and tells a lone object from an array of one.
std::unique_ptr<ClaimSource> json_claims(std::string_view body, bool& single, RequestError& error) {
  json document;
  std::string why;
  if (!parse_json(body, document, why)) {
    error.error = "the body is " + why;
    return nullptr;
  }
  single = !document.is_array();
  if (single && !document.is_object()) {
    error.error = "the body is a JSON " + std::string(document.type_name()) +
                  "; send one claim object or an array of them";
    return nullptr;
  }
  return std::make_unique<JsonClaims>(std::move(document), single);
}

std::unique_ptr<ClaimSource> json_line_claims(std::string_view body) {
  return std::make_unique<JsonLineClaims>(body);
}

namespace {

// The batch CSV reader reads lines from a descriptor: an anonymous in-memory file holds the
// text for it (nothing is written to disk).
std::unique_ptr<CsvClaims> csv_reader(std::string_view text, CsvPlace place, RequestError& error) {
  const int fd = ::memfd_create("quorvelin-csv-body", MFD_CLOEXEC);
  if (fd < 0 || !write_whole(fd, text)) {
    // No CsvClaims owns the descriptor yet, so a failed write has to close it here.
    if (fd >= 0) ::close(fd);
    // The one failure that is the server's own; the other errors set here leave the status alone.
    error.status = 500;
    error.error = "the server could not take the body in; try again";
    return nullptr;
  }
  // The extra byte gives even an empty text a buffer of one.
  return std::make_unique<CsvClaims>(fd, std::min(text.size() + 1, kLongestCsvLine), place);
}

}  // namespace

// The text is copied into the in-memory file, so the returned source does not need the body any
// more.
std::unique_ptr<ClaimSource> csv_claims(std::string_view body, RequestError& error) {
  std::unique_ptr<CsvClaims> claims = csv_reader(body, {}, error);
  if (claims == nullptr || !claims->read_header(error)) return nullptr;
  return claims;
}

// False has two meanings: with `cut.failed` set, the header was refused and `error` says why;
// otherwise the body is just not suited to cutting and can still be read whole by csv_claims.
bool csv_parts(std::string_view body, std::size_t parts, CsvParts& cut, RequestError& error) {
  // A quoted value may hold a line end, so only a body without quotes is cut at lines.
  if (parts < 2 || body.find('"') != std::string_view::npos) return false;
  std::size_t header_end = 0;
  std::size_t lines = 0;
  // Finds the end of the header, passing over blank lines but counting them: after two blank
  // lines, the header leaves `lines` at 3. A body that ends before a header line is complete is
  // not cut.
  for (;;) {
    const std::size_t nl = body.find('\n', header_end);
    if (nl == std::string_view::npos) return false;
    ++lines;
    const std::string_view line = body.substr(header_end, nl - header_end);
    header_end = nl + 1;
    if (!line.empty() && line != "\r") break;
  }
  // The reader gets only the text up to the header's end, so no rows are copied for this check.
  std::unique_ptr<CsvClaims> header = csv_reader(body.substr(0, header_end), {}, error);
  if (header == nullptr || !header->read_header(error)) {
    cut.failed = true;
    return false;
  }
  cut.columns = header->columns();
  // Each part ends at a line end; the lines and claims before it are counted as it is cut.
  const std::size_t size = (body.size() - header_end) / parts + 1;
  CsvPlace place{lines, 0};
  std::size_t begin = header_end;
  while (begin < body.size()) {
    // With 100 bytes of rows and 4 parts, size is 26. Each part is stretched to its line end, so
    // all but the last hold at least 26 bytes and there are never more than 4; long lines can make
    // them fewer.
    std::size_t end = std::min(body.size(), begin + size);
    // The search starts at the piece's last byte, so a piece that already ends in a line end is
    // not stretched by another line.
    const std::size_t nl = body.find('\n', end == 0 ? 0 : end - 1);
    end = nl == std::string_view::npos ? body.size() : nl + 1;
    cut.parts.push_back({body.substr(begin, end - begin), place});
    for (std::size_t at = begin; at < end;) {
      // A last line without a line end gives npos; the min turns that into `end`, so the loop
      // stops there.
      const std::size_t next = std::min(body.find('\n', at), end - 1) + 1;
      const std::string_view line = body.substr(at, next - at);
      ++place.lines;
      // Blank lines move the line count only, so the claim numbers of later parts leave them out.
      if (line != "\n" && line != "\r\n") ++place.claims;
      at = next;
    }
    begin = end;
  }
  cut.claims = place.claims;
  return true;
}

// `part` must be below the number of parts. Each call makes a reader with its own file, and since
// the header is not in the part's text, the columns come from the cut.
std::unique_ptr<ClaimSource> csv_part_claims(const CsvParts& cut, std::size_t part,
                                             RequestError& error) {
  std::unique_ptr<CsvClaims> claims =
      csv_reader(cut.parts[part].text, cut.parts[part].place, error);
  if (claims != nullptr) claims->use_columns(cut.columns);
  return claims;
}

}  // namespace quorvelin
