// Claims of a JSON body or of JSON Lines, read in one pass: each claim object is read as the
// body is walked, so reading is linear in the body and a claim is counted as it is read.

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

#include "formats/claim_csv.hpp"
#include "formats/claim_sources.hpp"

namespace quorvelin {
namespace {

namespace od = simdjson::ondemand;

std::string not_json(simdjson::error_code error) {
  return std::string("not valid JSON (") + simdjson::error_message(error) + ")";
}

const char* type_name(od::json_type type) {
  switch (type) {
    case od::json_type::array:
      return "an array";
    case od::json_type::object:
      return "an object";
    case od::json_type::number:
      return "a number";
    case od::json_type::string:
      return "a string";
    case od::json_type::boolean:
      return "a boolean";
    case od::json_type::null:
      break;
  }
  return "null";
}

bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view without_trailing_blanks(std::string_view token) {
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r'))
    token.remove_suffix(1);
  return token;
}

// One claim object as the CSV reader's cells, so a value means in a request what it means in a
// claim file. The fields named are matched to claim columns once for a run of objects that
// name the same fields in the same order, as a body's claims do.
class ObjectReader {
 public:
  bool read(od::value value, ClaimRecord& claim, ClaimError& fault) {
    fault.field.clear();
    od::json_type type;
    if (const auto error = value.type().get(type)) {
      fault.error = not_json(error);
      return false;
    }
    if (type == od::json_type::array) {
      fault.error = "arrays or objects nest deeper than a list of claim objects";
      return false;
    }
    od::object object;
    if (type != od::json_type::object || value.get_object().get(object)) {
      fault.error =
          std::string("a claim is a JSON object of field names and values, not ") + type_name(type);
      return false;
    }
    std::size_t count = 0;
    bool same_names = true;
    for (auto member : object) {
      std::string_view key;
      od::value field;
      if (const auto error = member.unescaped_key().get(key)) {
        fault.error = not_json(error);
        return false;
      }
      if (count == names_.size()) {
        names_.emplace_back();
        cells_.emplace_back();
      }
      if (same_names && names_[count] != key) {
        same_names = false;
        names_[count].assign(key);
      } else if (!same_names) {
        names_[count].assign(key);
      }
      if (const auto error = member.value().get(field)) {
        fault.error = not_json(error);
        return false;
      }
      if (!read_value(field, key, cells_[count], fault)) return false;
      ++count;
    }
    if (!same_names || count != named_ || !columns_read_) {
      named_ = count;
      columns_read_ = read_columns(fault);
      if (!columns_read_) return false;
    }
    views_.assign(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(count));
    return claim_from_csv_row(views_, columns_, claim, fault);
  }

 private:
  // A string as its text, a number as its text (155.05; 1e400 is then refused by its field as
  // a CSV cell would be). A claim field holds bytes, not characters: a string is taken only in
  // ASCII, where a character is its byte; other bytes come in the raw form.
  static bool read_value(od::value field, std::string_view key, std::string& cell,
                         ClaimError& fault) {
    od::json_type type;
    if (const auto error = field.type().get(type)) {
      fault.error = not_json(error);
      return false;
    }
    if (type == od::json_type::string) {
      std::string_view text;
      if (const auto error = field.get_string().get(text)) {
        fault.error = not_json(error);
        return false;
      }
      if (!ascii(text)) {
        fault.field = key;
        fault.error =
            "the value holds a character outside ASCII; a claim field holds bytes, not "
            "characters: write other bytes in the raw form (raw:\\xE9)";
        return false;
      }
      cell.assign(text);
      return true;
    }
    if (type == od::json_type::number) {
      cell.assign(without_trailing_blanks(field.raw_json_token()));
      return true;
    }
    fault.field = key;
    fault.error = std::string("the value is ") + type_name(type) + "; give a string or a number";
    return false;
  }

  // The columns of the names just read, as the header of a CSV row of them. Objects of a body
  // name a few sets of fields (the fields a claim leaves empty are left out): the columns of
  // each set read are kept, up to a few.
  bool read_columns(ClaimError& fault) {
    static constexpr std::size_t kSetsKept = 64;
    std::string& key = names_key_;
    key.clear();
    for (std::size_t i = 0; i < named_; ++i) {
      const std::uint32_t size = static_cast<std::uint32_t>(names_[i].size());
      key.append(reinterpret_cast<const char*>(&size), sizeof size).append(names_[i]);
    }
    if (const auto kept = columns_of_names_.find(key); kept != columns_of_names_.end()) {
      columns_ = kept->second;
      return true;
    }
    if (!read_csv_header(names_, named_, columns_, fault)) return false;
    if (columns_of_names_.size() == kSetsKept) columns_of_names_.clear();
    columns_of_names_.emplace(key, columns_);
    return true;
  }

  std::vector<std::string> names_;
  std::string names_key_;
  std::unordered_map<std::string, CsvColumns> columns_of_names_;
  std::vector<std::string> cells_;
  std::vector<std::string_view> views_;  // of cells_, as the row reader takes them
  std::size_t named_ = 0;
  bool columns_read_ = false;
  CsvColumns columns_;
};

// Lines up to a place in the text, counted once as the reading moves on.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}
  std::size_t line_at(const char* at) {
    const std::size_t offset = std::min(
        static_cast<std::size_t>(std::max(at - text_.data(), std::ptrdiff_t{0})), text_.size());
    if (offset > counted_) {
      line_ += static_cast<std::size_t>(
          std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_),
                     text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
      counted_ = offset;
    }
    return line_;
  }

 private:
  std::string_view text_;
  std::size_t counted_ = 0;
  std::size_t line_ = 1;
};

class JsonClaims : public ClaimSource {
 public:
  explicit JsonClaims(std::string_view body) : text_(body), lines_(text_) {}

  // False with the reason when the body is neither a claim object nor an array.
  bool start(bool& single, ClaimError& error) {
    od::json_type type;
    if (const auto failed = parser_.iterate(text_).get(document_)) {
      error.error = "the body is " + not_json(failed);
      return false;
    }
    if (const auto failed = document_.type().get(type)) {
      error.error = "the body is " + not_json(failed);
      return false;
    }
    if (type == od::json_type::object) {
      single_ = single = true;
      return true;
    }
    if (type != od::json_type::array) {
      error.error = std::string("the body is ") + type_name(type) +
                    "; send one claim object or an array of them";
      return false;
    }
    if (const auto failed = document_.get_array().get(array_)) {
      error.error = "the body is " + not_json(failed);
      return false;
    }
    if (const auto failed = array_.begin().get(at_)) {
      error.error = "the body is " + not_json(failed);
      return false;
    }
    if (const auto failed = array_.end().get(end_)) {
      error.error = "the body is " + not_json(failed);
      return false;
    }
    return true;
  }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    if (ended_) return Result::kEnd;
    od::value value;
    if (single_) {
      ended_ = true;
      if (const auto failed = document_.get_value().get(value)) return refuse(failed, error);
      if (!reader_.read(value, claim, error)) return refused(error);
      ++claims_;
      return at_document_end(error);
    }
    if (at_ == end_) {
      ended_ = true;
      return at_document_end(error) == Result::kError ? Result::kError : Result::kEnd;
    }
    ++claims_;
    const char* where = nullptr;
    if (const auto failed = (*at_).get(value)) return refuse(failed, error);
    // Where the claim begins; its line is counted only for a refusal's words.
    if (value.current_location().get(where) == simdjson::SUCCESS) claim_at_ = where;
    if (!reader_.read(value, claim, error)) return refused(error);
    ++at_;
    return Result::kClaim;
  }

 private:
  Result refuse(simdjson::error_code failed, ClaimError& error) {
    error.field.clear();
    error.error = not_json(failed);
    return refused(error);
  }
  Result refused(ClaimError& error) {
    ended_ = true;
    const std::size_t line = claim_at_ != nullptr ? lines_.line_at(claim_at_) : 0;
    error.error = claim_fault(std::max<std::size_t>(claims_, 1), line, error);
    return Result::kError;
  }
  // Nothing but blanks may follow the body's one value: the reading has then left the text.
  Result at_document_end(ClaimError& error) {
    const char* where = nullptr;
    if (document_.current_location().get(where) != simdjson::SUCCESS) return Result::kClaim;
    error.field.clear();
    error.error = "the body is not valid JSON (more follows its end)";
    return Result::kError;
  }

  simdjson::padded_string text_;
  LineCounter lines_;
  od::parser parser_;
  od::document document_;
  od::array array_;
  od::array_iterator at_;
  od::array_iterator end_;
  bool single_ = false;
  bool ended_ = false;
  std::size_t claims_ = 0;
  const char* claim_at_ = nullptr;  // in the reader's copy of the text
  ObjectReader reader_;
};

class JsonLineClaims : public ClaimSource {
 public:
  // The lines of a body, or of a piece of one after `claims` claims and `lines` lines.
  explicit JsonLineClaims(std::string_view body, std::size_t claims = 0, std::size_t lines = 0)
      : rest_(body), line_(lines), claims_(claims) {}
  std::size_t lines_read() const override { return line_; }

  Result next(ClaimRecord& claim, ClaimError& error) override {
    const std::string_view line = next_line(rest_, &line_);
    if (line.empty()) return Result::kEnd;
    ++claims_;
    text_.reserve(line.size() + simdjson::SIMDJSON_PADDING);
    text_.assign(line);
    error.field.clear();
    od::document document;
    od::value value;
    const char* where = nullptr;
    if (auto failed =
            parser_
                .iterate(simdjson::padded_string_view(text_.data(), text_.size(), text_.capacity()))
                .get(document)) {
      error.error = not_json(failed);
    } else if ((failed = document.get_value().get(value))) {
      error.error = not_json(failed);
    } else if (reader_.read(value, claim, error)) {
      if (document.current_location().get(where) != simdjson::SUCCESS) return Result::kClaim;
      error.error = "not valid JSON (more follows the claim on its line)";
    }
    error.error = claim_fault(claims_, line_, error);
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
  std::string text_;  // the line, with room for the reader's padding
  od::parser parser_;
  std::size_t line_ = 0;
  std::size_t claims_ = 0;
  ObjectReader reader_;
};

// A body cut into pieces at the ends of lines, as far as it has arrived; a piece holds whole
// lines.
class JsonLinePieces : public BodyPieces {
 public:
  JsonLinePieces(std::string_view body, std::size_t bytes)
      : body_(body), bytes_(bytes), look_at_(bytes) {
    ends_.reserve(most_pieces(body.size(), bytes));
  }
  bool cut(std::size_t arrived, bool whole) override {
    if (cut_whole_) return true;
    if (whole) arrived = body_.size();
    // A piece ends at the first line end past its first `bytes_`.
    while (look_at_ < arrived) {
      const void* end = std::memchr(body_.data() + look_at_, '\n', arrived - look_at_);
      if (end == nullptr) {
        look_at_ = arrived;
        break;
      }
      ends_.push_back(static_cast<std::size_t>(static_cast<const char*>(end) - body_.data()) + 1);
      look_at_ = ends_.back() + bytes_;
    }
    if (whole) {
      if (ends_.empty() || ends_.back() < body_.size()) ends_.push_back(body_.size());
      cut_whole_ = true;
    }
    return true;
  }
  std::size_t count() const override { return ends_.size(); }
  std::size_t size(std::size_t piece) const override { return text(piece).size(); }
  std::unique_ptr<ClaimSource> read(std::size_t piece, std::size_t claims,
                                    std::size_t lines) const override {
    return std::make_unique<JsonLineClaims>(text(piece), claims, lines);
  }

 private:
  // The lines of piece `piece`, read while more pieces are cut: `ends_` is never moved.
  std::string_view text(std::size_t piece) const {
    const std::size_t* ends = ends_.data();
    const std::size_t begin = piece == 0 ? 0 : ends[piece - 1];
    return body_.substr(begin, ends[piece] - begin);
  }

  std::string_view body_;
  std::size_t bytes_;
  std::size_t look_at_;  // where the next line end is looked for
  bool cut_whole_ = false;
  std::vector<std::size_t> ends_;  // never moved, since it has room
};

// A piece of a JSON array read as an array of its own: a claim that does not read, or a piece
// that is no array of whole elements, is refused (in the words of the body read in order).
class ArrayPieceClaims : public ClaimSource {
 public:
  explicit ArrayPieceClaims(std::string_view elements) {
    std::string text;
    text.reserve(elements.size() + 2);
    text.append("[").append(elements).append("]");
    bool single = false;
    ClaimError error;
    claims_ = json_claims(text, single, error);
    if (single) claims_ = nullptr;
  }
  Result next(ClaimRecord& claim, ClaimError& error) override {
    return claims_ != nullptr ? claims_->next(claim, error) : Result::kError;
  }

 private:
  std::unique_ptr<ClaimSource> claims_;
};

bool json_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A JSON array cut at the commas between its elements, found without reading the body: after
// about `bytes`, the first comma that has an object's end before it and an object's start
// after it, blanks aside. Such a comma may lie inside a string or a nested value; a piece cut
// there is then no array of whole elements, it does not read, and the body is read in order,
// so that every body cut and read whole is cut between its elements.
class JsonArrayPieces : public BodyPieces {
 public:
  JsonArrayPieces(std::string_view body, std::size_t bytes) : body_(body), bytes_(bytes) {
    pieces_.reserve(most_pieces(body.size(), bytes));
  }
  bool cut(std::size_t arrived, bool whole) override {
    if (cut_whole_) return true;
    if (whole) arrived = body_.size();
    if (!started_) {
      std::size_t begin = 0;
      while (begin < arrived && json_blank(body_[begin])) ++begin;
      if (begin == arrived) return !whole;
      if (body_[begin] != '[') return false;
      started_ = true;
      piece_ = begin + 1;
      look_at_ = piece_ + bytes_;
    }
    // The elements end at the array's closing bracket, once the body is whole.
    std::size_t elements_end = arrived;
    if (whole) {
      while (elements_end > piece_ && json_blank(body_[elements_end - 1])) --elements_end;
      if (elements_end == piece_ || body_[elements_end - 1] != ']') return false;
      --elements_end;
    }
    while (look_at_ < elements_end) {
      const void* found = std::memchr(body_.data() + look_at_, ',', elements_end - look_at_);
      if (found == nullptr) {
        look_at_ = elements_end;
        break;
      }
      const std::size_t comma =
          static_cast<std::size_t>(static_cast<const char*>(found) - body_.data());
      std::size_t after = comma + 1;
      while (after < elements_end && json_blank(body_[after])) ++after;
      if (after == elements_end && !whole) {
        look_at_ = comma;  // what follows the comma has yet to arrive
        break;
      }
      look_at_ = comma + 1;
      std::size_t before = comma;
      while (before > piece_ && json_blank(body_[before - 1])) --before;
      if (before == piece_ || body_[before - 1] != '}' || after == elements_end ||
          body_[after] != '{')
        continue;
      pieces_.push_back(body_.substr(piece_, comma - piece_));
      piece_ = comma + 1;
      look_at_ = piece_ + bytes_;
    }
    if (whole) {
      pieces_.push_back(body_.substr(piece_, elements_end - piece_));
      cut_whole_ = true;
    }
    return true;
  }
  std::size_t count() const override { return pieces_.size(); }
  std::size_t size(std::size_t piece) const override { return pieces_.data()[piece].size(); }
  std::unique_ptr<ClaimSource> read(std::size_t piece, std::size_t, std::size_t) const override {
    return std::make_unique<ArrayPieceClaims>(pieces_.data()[piece]);
  }
  bool refused_in_order_words() const override { return false; }

 private:
  std::string_view body_;
  std::size_t bytes_;
  bool started_ = false;
  std::size_t piece_ = 0;    // where the piece being cut begins
  std::size_t look_at_ = 0;  // where the next comma is looked for
  bool cut_whole_ = false;
  // The elements of each piece, without the commas between; never moved, since it has room.
  std::vector<std::string_view> pieces_;
};

}  // namespace

std::unique_ptr<BodyPieces> json_line_pieces(std::string_view body, std::size_t bytes) {
  return std::make_unique<JsonLinePieces>(body, bytes);
}

std::unique_ptr<BodyPieces> json_array_pieces(std::string_view body, std::size_t bytes) {
  return std::make_unique<JsonArrayPieces>(body, bytes);
}

std::unique_ptr<ClaimSource> json_claims(std::string_view body, bool& single, ClaimError& error) {
  single = false;
  auto claims = std::make_unique<JsonClaims>(body);
  if (!claims->start(single, error)) return nullptr;
  return claims;
}

std::unique_ptr<ClaimSource> json_line_claims(std::string_view body) {
  return std::make_unique<JsonLineClaims>(body);
}

}  // namespace quorvelin
