#pragma once
// Claims as JSON Lines: one object a claim, with the calculator's intermediate amounts.

#include <string>

#include "batch/priced_claim.hpp"

namespace quorvelin {

// Record fields are strings of their characters (as CSV carries them); the amounts of the
// pricing steps are JSON numbers with their exact decimals.
void append_json_line(std::string& out, const PricedClaim& priced, const std::string& message);

}  // namespace quorvelin
