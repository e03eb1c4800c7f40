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
};

// A JSON body: one object (`single` is then set) or an array of objects. Nothing when the body
// is not such JSON; `error` then says why.
std::unique_ptr<ClaimSource> json_claims(std::string_view body, bool& single, ClaimError& error);
// JSON Lines: one object a line; empty lines are passed over.
std::unique_ptr<ClaimSource> json_line_claims(std::string_view body);
// CSV as batch pricing reads it. Nothing when the header does not name claim fields.
std::unique_ptr<ClaimSource> csv_claims(std::string_view body, ClaimError& error);
// The header of a CSV body as csv_claims reads it: its columns, and where the rows after it
// begin. False with the reason csv_claims would give.
bool csv_body_header(std::string_view body, CsvColumns& columns, std::size_t& rows_at,
                     ClaimError& error);

}  // namespace quorvelin
