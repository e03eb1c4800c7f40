#include "formats/claim_fault.hpp"

namespace quorvelin {

std::string claim_fault(std::size_t claim, std::size_t line, const ClaimError& fault) {
  std::string text = "claim " + std::to_string(claim);
  if (line != 0) text.append(" (line ").append(std::to_string(line)).push_back(')');
  if (!fault.field.empty()) text.append(", field ").append(fault.field);
  return text.append(": ").append(fault.error);
}

}  // namespace quorvelin
