#include "formats/claim_sources.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "formats/claim_csv.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;

// A list of claim objects nests two deep; a value nested deeper is refused by its field, and
// anything deeper still is not read at all.
constexpr int kDeepestValue = 3;
struct NestedTooDeep {};
// A claim that names a field twice: the JSON reader would keep the last value without a word,
// where a claim file with a column twice is refused.
struct NamedTwice {
  std::string name;
};

bool parse_json(std::string_view text, json& document, std::string& why, std::string& field) {
  // The names of each object being read, from the outermost in.
  std::vector<std::vector<std::string>> names;
  std::size_t open = 0;
  std::string last_name;  // the field whose value is being read
  try {
    document = json::parse(text.begin(), text.end(),
                           [&](int depth, json::parse_event_t event, json& parsed) {
                             if (depth > kDeepestValue) throw NestedTooDeep{};
                             if (event == json::parse_event_t::object_start) {
                               if (open == names.size()) names.emplace_back();
                               names[open++].clear();
                             } else if (event == json::parse_event_t::object_end) {
                               --open;
                             } else if (event == json::parse_event_t::key && open > 0) {
                               std::vector<std::string>& level = names[open - 1];
                               const std::string& name = parsed.get_ref<const std::string&>();
                               if (std::find(level.begin(), level.end(), name) != level.end())
                                 throw NamedTwice{name};
                               level.push_back(name);
                               last_name = name;
                             }
                             return true;
                           });
    return true;
  } catch (const json::parse_error& e) {
    std::string_view what = e.what();
    const std::size_t label = what.find("] ");
    if (label != std::string_view::npos) what.remove_prefix(label + 2);
    why = "not valid JSON: " + std::string(what);
  } catch (const json::out_of_range&) {
    // A number beyond what the reader holds (1e400) fits no field: the caller's fault.
    why = "a number too large for any field" +
          (last_name.empty() ? std::string() : " in " + last_name);
    field = last_name;
  } catch (const NestedTooDeep&) {
    why = "arrays or objects nest deeper than a list of claim objects";
  } catch (const NamedTwice& twice) {
    why = "a claim that gives " + twice.name + " twice; give each field once";
    field = twice.name;
  }
  return false;
}

// The column of a header that read_csv_header refused: the first that it refuses alone, or
// else the first that appears twice.
template <typename Names>
std::string refused_column(const Names& names, std::size_t count) {
  CsvColumns columns;
  std::string why;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view one[1] = {names[i]};
    if (!read_csv_header(one, columns, why)) return std::string(names[i]);
  }
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (find_claim_column(names[i]) != nullptr &&
          find_claim_column(names[j]) == find_claim_column(names[i]))
        return std::string(names[i]);
  return {};
}

// The field of a row that claim_from_csv_row refused: the first whose value it refuses alone.
template <typename Cells>
std::string refused_field(const Cells& cells, std::size_t count, const CsvColumns& columns) {
  if (count != columns.fields.size()) return {};
  CsvColumns one;
  one.digits = columns.digits;
  ClaimRecord scratch;
  std::string why;
  for (std::size_t i = 0; i < count; ++i) {
    if (columns.fields[i] == nullptr) continue;
    one.fields.assign(1, columns.fields[i]);
    const std::string_view cell[1] = {cells[i]};
    if (!claim_from_csv_row(cell, one, scratch, why)) return columns.fields[i]->name;
  }
  return {};
}

enum class Cell { kTaken, kNotStringOrNumber, kNotAscii };

bool ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A JSON value as the CSV cell that carries it. A claim field holds bytes, not characters:
// a string is taken only in ASCII, where a character is its byte (other bytes come in the raw
// form), so no byte is read as one thing here and another in a claim file.
Cell cell_of(const json& value, std::string& cell) {
  switch (value.type()) {
    case json::value_t::string:
      cell = value.get_ref<const std::string&>();
      return ascii(cell) ? Cell::kTaken : Cell::kNotAscii;
    case json::value_t::number_integer:
      cell = std::to_string(value.get<std::int64_t>());
      return Cell::kTaken;
    case json::value_t::number_unsigned:
      cell = std::to_string(value.get<std::uint64_t>());
      return Cell::kTaken;
    case json::value_t::number_float:
      cell = value.dump();  // the shortest form that reads back as the same number: 155.05
      return Cell::kTaken;
    default:
      return Cell::kNotStringOrNumber;
  }
}

std::string claim_label(std::size_t number) {
  return "claim " + std::to_string(number) + ": ";
}

// Reads claim objects through the CSV reader's own rules, so a value means in a request what
// it means in a claim file.
class ObjectReader {
 public:
  bool read(const json& object, ClaimRecord& claim, std::string& why, std::string& field) {
    if (!object.is_object()) {
      why = "a claim is a JSON object of field names and values, not " +
            std::string(object.type_name());
      return false;
    }
    names_.clear();
    cells_.resize(std::max(cells_.size(), object.size()));
    std::size_t count = 0;
    for (auto it = object.begin(); it != object.end(); ++it, ++count) {
      names_.push_back(it.key());
      const Cell got = cell_of(it.value(), cells_[count]);
      if (got == Cell::kNotStringOrNumber) {
        why = "the value of " + it.key() + " is " + std::string(it.value().type_name()) +
              "; give a string or a number";
        field = it.key();
        return false;
      }
      if (got == Cell::kNotAscii) {
        why = "the value of " + it.key() + " holds a character outside ASCII; a claim field " +
              "holds bytes, not characters: write other bytes in the raw form (raw:\\xE9)";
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

  std::size_t count(std::size_t) const override { return (single_ ? 1 : document_.size()) - next_; }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    const std::size_t count = single_ ? 1 : document_.size();
    if (next_ == count) return Result::kEnd;
    const json& object = single_ ? document_ : document_[next_];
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

class JsonLineClaims : public ClaimSource {
 public:
  explicit JsonLineClaims(std::string_view body) : rest_(body) {}

  std::size_t count(std::size_t most) const override {
    std::string_view rest = rest_;
    std::size_t claims = 0;
    while (claims <= most && !next_line(rest).empty()) ++claims;
    return claims;
  }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    const std::string_view line = next_line(rest_, &line_);
    if (line.empty()) return Result::kEnd;
    ++claims_;
    const std::string label =
        "claim " + std::to_string(claims_) + " (line " + std::to_string(line_) + "): ";
    json object;
    std::string why;
    if (!parse_json(line, object, why, error.field)) {
      error.error = label + why;
      return Result::kError;
    }
    if (reader_.read(object, claim, why, error.field)) return Result::kClaim;
    error.error = label + why;
    return Result::kError;
  }

 private:
  // The next line that is not blank, without its line end, taken from `rest`; `lines` counts
  // the lines taken. Empty at the end of the body.
  static std::string_view next_line(std::string_view& rest, std::size_t* lines = nullptr) {
    for (;;) {
      if (rest.empty()) return {};
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      if (lines != nullptr) ++*lines;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.find_first_not_of(" \t") != std::string_view::npos) return line;
    }
  }

  std::string_view rest_;
  std::size_t line_ = 0;
  std::size_t claims_ = 0;
  ObjectReader reader_;
};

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
    std::string why;
    const CsvTextRows::Result got = rows_.next(cells_, why);
    if (got == CsvTextRows::Result::kEnd) {
      error.error = "the body holds no header row of field names";
      return false;
    }
    if (got == CsvTextRows::Result::kMalformed) {
      error.error = "the header row: " + why;
      return false;
    }
    if (!read_csv_header(cells_, columns_, why)) {
      error.error = "the header row: " + why;
      error.field = refused_column(cells_, cells_.size());
      return false;
    }
    return true;
  }
  void use_columns(const CsvColumns& columns) { columns_ = columns; }
  const CsvColumns& columns() const { return columns_; }

  std::size_t count(std::size_t most) const override { return rows_.count(most); }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    std::string why;
    const CsvTextRows::Result got = rows_.next(cells_, why);
    if (got == CsvTextRows::Result::kEnd) return Result::kEnd;
    ++place_.claims;
    if (got != CsvTextRows::Result::kMalformed && claim_from_csv_row(cells_, columns_, claim, why))
      return Result::kClaim;
    error.error = std::string("claim ")
                      .append(std::to_string(place_.claims))
                      .append(" (line ")
                      .append(std::to_string(rows_.row_line()))
                      .append("): ")
                      .append(why);
    if (got != CsvTextRows::Result::kMalformed)
      error.field = refused_field(cells_, cells_.size(), columns_);
    return Result::kError;
  }

 private:
  CsvTextRows rows_;
  CsvPlace place_;
  CsvColumns columns_;
  std::vector<std::string_view> cells_;
};

}  // namespace

std::unique_ptr<ClaimSource> json_claims(std::string_view body, bool& single, ClaimError& error) {
  json document;
  std::string why;
  if (!parse_json(body, document, why, error.field)) {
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

std::size_t json_claim_count(std::string_view body, std::size_t most) {
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || body[first] != '[') return 1;
  // An element begins at the first byte after the array's "[" or after a "," at its level.
  std::size_t depth = 0;
  std::size_t claims = 0;
  bool in_string = false;
  bool element_due = true;
  for (std::size_t i = first + 1; i < body.size() && claims <= most; ++i) {
    const char c = body[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (depth == 0 && c == ']') break;
    if (depth == 0 && c == ',') {
      element_due = true;
      continue;
    }
    if (element_due) {
      ++claims;
      element_due = false;
    }
    if (c == '"')
      in_string = true;
    else if (c == '{' || c == '[')
      ++depth;
    else if ((c == '}' || c == ']') && depth > 0)
      --depth;
  }
  return claims;
}

std::unique_ptr<ClaimSource> json_line_claims(std::string_view body) {
  return std::make_unique<JsonLineClaims>(body);
}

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
