#include "batch/priced_claim.hpp"

namespace quorvelin {

const std::vector<const ClaimField*>& output_fields() {
  static const std::vector<const ClaimField*> fields = [] {
    std::vector<const ClaimField*> list;
    for (FieldRole role : {FieldRole::kInput, FieldRole::kOutput})
      for (const ClaimField& field : claim_fields())
        if (field.role == role) list.push_back(&field);
    return list;
  }();
  return fields;
}

std::string_view carried_chars(const ClaimField& field, const ClaimRecord& claim) {
  std::string_view chars = field.chars(claim);
  if (field.kind == FieldKind::kText)
    while (!chars.empty() && chars.back() == ' ') chars.remove_suffix(1);
  return chars;
}

}  // namespace quorvelin
