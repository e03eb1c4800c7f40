#pragma once
// Claims as JSON Lines: one object a claim, with the calculator's intermediate amounts.

#include <string>
#include <string_view>

#include "formats/claim_columns.hpp"
#include "formats/priced_claim.hpp"

namespace quorvelin {

// Numbers are JSON numbers in the decimal text CSV writes (1413.26, 0.5500, 3); text, dates
// and raw values are strings, text that is not printable ASCII in the raw form, so a line is
// ASCII. The amounts of the pricing steps are JSON numbers with their exact decimals.
void append_json_line(std::string& out, const PricingResult& priced, bool digits);
// A trace amount in its exact decimal text, as Decimal::to_string writes it.
void append_json_decimal(std::string& out, const Decimal& value);
// Makes the text appended to `out` since `start` a JSON string, in place.
void quote_json_value_since(std::string& out, std::size_t start);
// A claim as it stands, without pricing.
void append_json_claim(std::string& out, const ClaimRecord& claim, bool digits);

}  // namespace quorvelin
