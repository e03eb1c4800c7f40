#pragma once
// The catalogue of the claim record's named fields, derived from the struct: one row a field,
// with its name, place and picture. Batch formats, tests and fuzz targets walk it instead of
// describing the layout a second time.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "records/claim_record.hpp"
#include "records/number_text.hpp"

namespace quorvelin {

enum class FieldKind { kText, kNumber };
// Input fields are typed by the operator or come with a batch claim; output fields are written
// by the driver and the calculator.
enum class FieldRole { kInput, kOutput, kReserved };

struct ClaimField {
  std::string name;  // data name in lower case, "hha_revenue_qty_cov_visits_1"
  std::size_t offset;
  std::size_t width;
  FieldKind kind;
  int scale;  // decimals of a number field
  FieldRole role;
  // A number field's text at its picture; null for text.
  const number_text::FieldNumberText* number = nullptr;

  std::string_view chars(const ClaimRecord& claim) const {
    return std::string_view(reinterpret_cast<const char*>(&claim) + offset, width);
  }
  char* data(ClaimRecord& claim) const { return reinterpret_cast<char*>(&claim) + offset; }
};

// Every named field in record order (fillers excluded).
std::span<const ClaimField> claim_fields();
// The field of that name, or nullptr.
const ClaimField* find_claim_field(std::string_view name);

// Sets every output field of the catalogue (the fields the driver and the calculator write:
// the output block, the add-on payment, each entry's priced code, weight and payment, each
// line's rate, cost and add-on) to its start-up state, text blanks and numbers zeros. The
// typed fields are kept.
void clear_output_fields(ClaimRecord& claim);

}  // namespace quorvelin
