#pragma once
// The claims of a request body, one at a time, each from its start-up state with the body's
// values in its fields: a JSON object's keys are the CSV column names, its values strings or
// numbers in the forms a CSV cell takes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_csv.hpp"
#include "records/claim_record.hpp"

namespace quorvelin {

class ClaimSource {
 public:
  enum class Result { kClaim, kEnd, kError };
  virtual ~ClaimSource() = default;
  // The next claim; on kError, `error` says which claim (counted from 1) and what is wrong.
  virtual Result next(ClaimRecord& claim, ClaimError& error) = 0;
  // The claims still to come, counted before any is read and no further than `most` + 1, so
  // that a body of too many claims is refused before one of them is priced. A claim that will
  // turn out malformed counts as one.
  virtual std::size_t count(std::size_t most) const = 0;
};

// A JSON body: one object (`single` is then set) or an array of objects. Nothing when the body
// is not such JSON; `error` then says why.
std::unique_ptr<ClaimSource> json_claims(std::string_view body, bool& single, ClaimError& error);
// The claims of a JSON body, counted no further than `most` + 1 without parsing it: the
// elements of a top-level array, or 1. Malformed JSON is counted as far as it goes, and
// refused when it is read.
std::size_t json_claim_count(std::string_view body, std::size_t most);
// JSON Lines: one object a line; empty lines are passed over.
std::unique_ptr<ClaimSource> json_line_claims(std::string_view body);
// CSV as batch pricing reads it. Nothing when the header does not name claim fields.
std::unique_ptr<ClaimSource> csv_claims(std::string_view body, ClaimError& error);

// Lines and claims of a CSV body before a part of it, so that a claim is named by its place in
// the whole body.
struct CsvPlace {
  std::size_t lines = 0;
  std::size_t claims = 0;
};

// A large CSV body cut at line ends into parts that threads read at once.
struct CsvParts {
  CsvColumns columns;  // of the body's header
  struct Part {
    std::string_view text;
    CsvPlace place;
  };
  std::vector<Part> parts;
  std::size_t claims = 0;  // in all parts
  bool failed = false;     // the header was refused; `error` says why
};

// Cuts `body` into about `parts` parts. False when it is not cut: a body with quoted values (a
// value may hold a line end) or without rows, or when its header is refused (`cut.failed`).
bool csv_parts(std::string_view body, std::size_t parts, CsvParts& cut, ClaimError& error);
std::unique_ptr<ClaimSource> csv_part_claims(const CsvParts& cut, std::size_t part);

}  // namespace quorvelin
