#pragma once
// The body of a pricing request in, the priced claims out, in the forms batch pricing writes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_formats.hpp"
#include "formats/claim_sources.hpp"
#include "serve/claims_in_flight.hpp"
#include "serve/helper_threads.hpp"
#include "serve/service_tables.hpp"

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
  HelperThreads* helpers = nullptr;              // shared by every request; null: none
  std::size_t most_helpers = 0;                  // helpers one request may take
  ClaimsInFlight* in_flight = nullptr;           // shared by every request; null: no bound
};

// Prices every claim of `body`, each from its start-up state, in order; the answer is the
// pieces of `answer` one after another. The claims are counted before any is priced: more
// than the limit is a 413, more than the claims in flight leave room for a 503. A claim that
// does not fit stops the request: nothing is answered then, and `error` says which claim and
// why. `held` keeps the request's claims in flight until the answer has been sent.
bool price_body(BodyFormat format, std::string_view body, const PricingLimits& limits,
                const std::shared_ptr<PricerPool>& pool, std::vector<std::string>& answer,
                RequestError& error, ClaimsInFlight::Held* held = nullptr);

}  // namespace quorvelin
