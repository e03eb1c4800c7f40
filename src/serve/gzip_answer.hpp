#pragma once
// Answers compressed with gzip for a caller that accepts it: priced claims compress to a small
// part of their size, so a large answer takes that much less of the network.

#include <string_view>

#include "serve/http_exchange.hpp"

namespace quorvelin {

// Whether an Accept-Encoding header accepts gzip (named, or "*", with a weight above 0).
bool accepts_gzip(std::string_view accept_encoding);

// Compresses the answer's body, and the pieces of a streamed answer as they come, with gzip;
// an answer too small to gain, or already encoded, is left as it is.
void gzip_answer(Answer& answer);

}  // namespace quorvelin
