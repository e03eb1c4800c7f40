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
  // The lines of the body read so far; 0 for a body whose claims have no lines of their own.
  virtual std::size_t lines_read() const { return 0; }
};

// A large body cut where its claims begin and end, so that threads read its pieces apart, also
// while the rest of it is still arriving. Each piece is read by the body's own reader, so its
// claims are the body's as read in order.
class BodyPieces {
 public:
  virtual ~BodyPieces() = default;
  // Cuts on into the body's first `arrived` bytes, or the whole body: its last piece is cut
  // once it is whole. No byte past those arrived is read. False when the body turns out not to
  // be cut so (it does not read as far as its pieces); it is then read in order.
  virtual bool cut(std::size_t arrived, bool whole) = 0;
  // The pieces cut so far, and the bytes of one.
  virtual std::size_t count() const = 0;
  virtual std::size_t size(std::size_t piece) const = 0;
  // The claims of piece `piece`, numbered on after the `claims` and `lines` before it. A piece
  // cut may be read while more are cut.
  virtual std::unique_ptr<ClaimSource> read(std::size_t piece, std::size_t claims,
                                            std::size_t lines) const = 0;
  // A refusal within a piece is said as the body read in order says it; when not, a body with
  // a refusal is read again in order for its words.
  virtual bool refused_in_order_words() const { return true; }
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

// The most pieces of `bytes` a body of `size` bytes is cut into: each but the last holds at
// least `bytes`.
inline std::size_t most_pieces(std::size_t size, std::size_t bytes) {
  return size / (bytes > 0 ? bytes : 1) + 1;
}
// The pieces of a body, of about `bytes` each: CSV cut at row ends (after its header), JSON
// Lines at line ends, a JSON array between its elements. The body must outlast its pieces.
std::unique_ptr<BodyPieces> csv_body_pieces(std::string_view body, std::size_t bytes);
std::unique_ptr<BodyPieces> json_line_pieces(std::string_view body, std::size_t bytes);
std::unique_ptr<BodyPieces> json_array_pieces(std::string_view body, std::size_t bytes);

}  // namespace quorvelin
