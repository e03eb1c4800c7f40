// Claims of a JSON body or of JSON Lines, read in one pass: each claim object is read as the
// body is walked, so reading is linear in the body and a claim is counted as it is read.

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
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
    if (value.current_location().get(where) == simdjson::SUCCESS) line_ = lines_.line_at(where);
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
    error.error = claim_fault(std::max<std::size_t>(claims_, 1), line_, error);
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
  std::size_t line_ = 0;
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

// A body cut into pieces at the ends of lines; a piece holds whole lines.
class JsonLinePieces : public BodyPieces {
 public:
  JsonLinePieces(std::string_view body, std::size_t bytes) : body_(body) {
    for (std::size_t at = bytes; at < body.size();) {
      const std::size_t end = body.find('\n', at);
      if (end == std::string_view::npos) break;
      ends_.push_back(end + 1);
      at = end + 1 + bytes;
    }
    if (ends_.empty() || ends_.back() < body.size()) ends_.push_back(body.size());
  }
  std::size_t count() const override { return ends_.size(); }
  std::unique_ptr<ClaimSource> read(std::size_t piece, std::size_t claims,
                                    std::size_t lines) const override {
    const std::size_t begin = piece == 0 ? 0 : ends_[piece - 1];
    return std::make_unique<JsonLineClaims>(body_.substr(begin, ends_[piece] - begin), claims,
                                            lines);
  }

 private:
  std::string_view body_;
  std::vector<std::size_t> ends_;
};

// The claim objects of a JSON array, each read alone from where the array holds it.
class ArrayElementClaims : public ClaimSource {
 public:
  ArrayElementClaims(std::span<const std::string_view> elements, std::size_t room)
      : elements_(elements), room_(room) {}
  Result next(ClaimRecord& claim, ClaimError& error) override {
    if (at_ == elements_.size()) return Result::kEnd;
    const std::string_view element = elements_[at_++];
    od::document document;
    od::value value;
    // The bytes after an element are the rest of the body and its padding.
    const std::size_t room = room_ - static_cast<std::size_t>(element.data() - elements_[0].data());
    if (parser_.iterate(simdjson::padded_string_view(element.data(), element.size(), room))
            .get(document) ||
        document.get_value().get(value) || !reader_.read(value, claim, error))
      return Result::kError;  // said in the words of the body read in order
    return Result::kClaim;
  }

 private:
  std::span<const std::string_view> elements_;
  std::size_t room_;  // bytes readable from the first element on
  std::size_t at_ = 0;
  od::parser parser_;
  ObjectReader reader_;
};

// A JSON array cut between its elements, found by one walk over the body that reads none of
// them. A body that is not an array of objects, or not valid JSON as far as the walk sees, is
// not cut.
class JsonArrayPieces : public BodyPieces {
 public:
  // The body is read where it lies when `room` bytes after it may be read, else from a copy
  // with that room.
  JsonArrayPieces(std::string_view body, std::size_t room) {
    if (room >= simdjson::SIMDJSON_PADDING) {
      text_ = simdjson::padded_string_view(body.data(), body.size(), body.size() + room);
    } else {
      copy_ = simdjson::padded_string(body);
      text_ = copy_;
    }
  }

  bool cut(std::size_t bytes) {
    od::parser parser;
    od::document document;
    od::array array;
    if (parser.iterate(text_).get(document) || document.get_array().get(array)) return false;
    const char* piece_begin = nullptr;
    for (auto element : array) {
      od::object object;
      std::string_view raw;
      if (element.get_object().get(object) || object.raw_json().get(raw)) return false;
      if (piece_begin == nullptr) piece_begin = raw.data();
      elements_.push_back(raw);
      if (static_cast<std::size_t>(raw.data() + raw.size() - piece_begin) >= bytes) {
        ends_.push_back(elements_.size());
        piece_begin = nullptr;
      }
    }
    const char* where = nullptr;
    if (document.current_location().get(where) == simdjson::SUCCESS) return false;
    if (ends_.empty() || ends_.back() < elements_.size()) ends_.push_back(elements_.size());
    return true;
  }
  std::size_t count() const override { return ends_.size(); }
  std::unique_ptr<ClaimSource> read(std::size_t piece, std::size_t, std::size_t) const override {
    const std::size_t begin = piece == 0 ? 0 : ends_[piece - 1];
    const std::span<const std::string_view> elements(elements_.data() + begin,
                                                     ends_[piece] - begin);
    const std::size_t room =
        elements.empty()
            ? 0
            : text_.capacity() - static_cast<std::size_t>(elements[0].data() - text_.data());
    return std::make_unique<ArrayElementClaims>(elements, room);
  }
  bool refused_in_order_words() const override { return false; }

 private:
  simdjson::padded_string copy_;
  simdjson::padded_string_view text_;
  std::vector<std::string_view> elements_;  // each claim object's text
  std::vector<std::size_t> ends_;           // the element after each piece's last
};

}  // namespace

std::unique_ptr<BodyPieces> cut_json_lines(std::string_view body, std::size_t, std::size_t bytes) {
  return std::make_unique<JsonLinePieces>(body, bytes);
}

std::unique_ptr<BodyPieces> cut_json_array(std::string_view body, std::size_t room,
                                           std::size_t bytes) {
  auto pieces = std::make_unique<JsonArrayPieces>(body, room);
  if (!pieces->cut(bytes)) return nullptr;
  return pieces;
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
