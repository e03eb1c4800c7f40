#pragma once
// The body of a pricing request in, the priced claims out, in the forms batch pricing writes.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/claim_formats.hpp"
#include "formats/claim_sources.hpp"
#include "serve/arriving_body.hpp"
#include "serve/service_tables.hpp"
#include "serve/shared_bound.hpp"

namespace quorvelin {

// A body's format, one of the claim formats the service reads: JSON (one claim object, or an
// array of them; answered in kind), JSON Lines (one object a line) or CSV (a header of field
// names, one row a claim; answered as priced CSV).
using BodyFormat = ClaimFormat;

// The format of a Content-Type ("application/json; charset=utf-8" is JSON); nothing for
// another type.
std::optional<BodyFormat> body_format_of(std::string_view content_type);
const char* content_type_of(BodyFormat format);

// What was wrong with a request; `field` is the claim field at fault, empty when none is.
struct RequestError : ClaimError {
  int status = 400;
  int retry_after = 0;  // seconds after which the same request may succeed; 0: none said
};

inline constexpr std::size_t kDefaultMostClaims = 100000;
inline constexpr std::size_t kDefaultMostClaimsInFlight = 200000;

// What one request may ask of the service.
struct PricingLimits {
  std::size_t most_claims = kDefaultMostClaims;  // the answer of a claim is many times its body
  PricingThreads* threads = nullptr;             // shared by every request; null: one each
  std::size_t most_threads = 1;                  // threads one request may price with
  ClaimsInFlight* in_flight = nullptr;           // shared by every request; null: no bound
  // How long the threads reading a body wait for the rest of it: one that comes more slowly is
  // read once it is whole, so that a slow caller holds no thread meanwhile.
  std::chrono::milliseconds arrival_patience{std::chrono::seconds(1)};
};

// A priced body: `text` is the whole answer, or its start when `more` is set; `more` then gives
// the rest a piece at a time, each as soon as it has been priced, and false once none is left.
struct PricedBody {
  std::string text;
  std::function<bool(std::string& piece)> more;
  ClaimsInFlight::Held held;  // the claims of a whole answer, until it has been sent
};

// Prices every claim of `body`, each from its start-up state, in order. Every claim is read
// before any is priced: past the limit is a 413, past the claims in flight a 503, and a claim
// that does not fit stops the request, with nothing answered and `error` saying which claim
// and why. A small body is priced on the calling thread; a large one by the ordered workers,
// the answer streaming while they price. The request's claims stay in flight until its
// answer has been given whole (or let go). A body still `arriving` is read as it comes; `body`
// is then its whole length, of which only the bytes arrived are read.
bool price_body(BodyFormat format, std::string_view body, const PricingLimits& limits,
                const std::shared_ptr<PricerPool>& pool, PricedBody& answer, RequestError& error,
                ArrivingBody* arriving = nullptr);

}  // namespace quorvelin
