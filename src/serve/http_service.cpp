/*
 * Turns one request into one answer. respond passes the request to route_answer, which settles
 * method, Host and token before it looks at what the route allows, then calls the route's handler;
 * refusals come back as ordinary answers and get the service headers as well. check_request_head
 * applies the same token_refusal to the head alone, before the body is read. Service holds the
 * shared state, such as the current tables and the page files. A large priced answer outlives the
 * call: its body is only the start, and its more callback supplies the rest.
 */
#include "serve/http_service.hpp"

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>

#include "serve/arriving_body.hpp"
#include "serve/bearer_token.hpp"
#include "serve/gzip_answer.hpp"
#include "serve/listen_address.hpp"
#include "serve/reference_listing.hpp"

namespace quorvelin {
namespace {

// The page may use its own files and nothing else: no inline script, no other origin.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";

enum class Route { kNone, kPage, kHealth, kReady, kReturnCodes, kTables, kPrice };

// The fixed paths are compared first, so a page file of the same name cannot take one over. "/" is
// a page route even with no files loaded, which lets page say what is missing.
Route route_of(const std::string& path, const Service& service) {
  if (path == "/healthz") return Route::kHealth;
  if (path == "/readyz") return Route::kReady;
  if (path == "/v1/return-codes") return Route::kReturnCodes;
  if (path == "/v1/tables") return Route::kTables;
  if (path == "/v1/price") return Route::kPrice;
  if (path == "/" || path == "/index.html" || service.page.count(path) != 0) return Route::kPage;
  return Route::kNone;
}

const char* allowed_methods(Route route) {
  return route == Route::kPrice ? "POST, OPTIONS" : "GET, HEAD, OPTIONS";
}

Answer json_answer(std::string body) {
  Answer answer;
  answer.body = std::move(body);
  answer.set_header("Content-Type", "application/json");
  return answer;
}

// Memory freed by a large request goes back to the system once such requests stop for a moment,
// rather than staying with the thread that served it: after a burst the service is back to its
// size.
constexpr std::size_t kLargeRequest = std::size_t{1} << 20;

// The rest of a large answer, piece by piece; what it held is let go, and then handed back.
struct LargeAnswerRest {
  LargeAnswerRest(std::function<bool(std::string&)> rest, std::shared_ptr<MemoryGiveBack> memory)
      : more(std::move(rest)), give_back(std::move(memory)) {}
  LargeAnswerRest(const LargeAnswerRest&) = delete;
  LargeAnswerRest& operator=(const LargeAnswerRest&) = delete;
  std::function<bool(std::string&)> more;
  std::shared_ptr<MemoryGiveBack> give_back;
  ~LargeAnswerRest() {
    // Dropping the callback first lets go of what it holds before the end is reported; the other
    // order would start the quiet time with that memory still in use.
    more = nullptr;
    give_back->large_request_ended();
  }
};

Answer price(const Request& req, Service& service) {
  const std::string type = req.header("Content-Type");
  const std::optional<BodyFormat> format = body_format_of(type);
  if (!format)
    return error_answer(
        415, "send the claims as application/json, application/x-ndjson or text/csv, not \"" +
                 type + "\"");
  PricedBody priced;
  RequestError error;
  // A body still on its way is viewed where it arrives; price_body gets req.arriving too, to wait
  // for the parts it reads.
  const std::string_view body = req.arriving ? req.arriving->text() : req.body;
  const bool large = body.size() >= kLargeRequest;
  if (!price_body(*format, body, service.limits, service.tables.current(), priced, error,
                  req.arriving.get())) {
    // A refusal makes no LargeAnswerRest, whose destructor would report the end, so it is reported
    // here.
    if (large) service.memory->large_request_ended();
    Answer refused = error_answer(error.status, error.error, error.field);
    if (error.retry_after > 0) refused.set_header("Retry-After", std::to_string(error.retry_after));
    return refused;
  }
  Answer answer;
  answer.set_header("Content-Type", content_type_of(*format));
  answer.body = std::move(priced.text);
  if (!priced.more) return answer;
  // A large answer is sent as it is priced, each block let go once sent.
  auto rest = std::make_shared<LargeAnswerRest>(std::move(priced.more), service.memory);
  // Copies of the callback share one rest, so the end is reported once, when the last copy goes,
  // whether the answer was sent whole or given up halfway.
  answer.more = [rest](std::string& piece) { return rest->more(piece); };
  return answer;
}

Answer page(const Request& req, const Service& service) {
  const auto file = service.page.find(req.path == "/index.html" ? "/" : req.path);
  // Only "/" and "/index.html" can miss here, as other paths reach this route by being in the map.
  if (file == service.page.end())
    return error_answer(404, "the desk page is not installed (" + service.page_missing + ")");
  Answer answer;
  answer.body = file->second.content;
  answer.set_header("Content-Type", file->second.content_type);
  answer.set_header("Content-Security-Policy", kPagePolicy);
  return answer;
}

// Separates 501 from 405: PUT is known and gets 405 on a served path, while "get", compared with
// its case, gets 501.
bool is_known_method(const std::string& method) {
  for (const char* known :
       {"GET", "HEAD", "POST", "OPTIONS", "PUT", "PATCH", "DELETE", "TRACE", "CONNECT"})
    if (method == known) return true;
  return false;
}

// 401 for a request that needs the token and does not carry it. A browser's preflight carries
// no credentials; it is answered without them when CORS is on. The desk page's own files hold
// nothing of the service's: a browser must load them to be asked for the token the page then
// sends with every call.
std::optional<Answer> token_refusal(const Request& req, const Service& service) {
  // With CORS off, an OPTIONS request to the API needs the token like the rest.
  if (service.token.empty() || route_of(req.path, service) == Route::kPage ||
      (req.method == "OPTIONS" && !service.cors_origin.empty()) ||
      bearer_matches(req.header("Authorization"), service.token))
    return std::nullopt;
  Answer answer = error_answer(401, "send Authorization: Bearer with the service's access token");
  answer.set_header("WWW-Authenticate", "Bearer");
  return answer;
}

Answer route_answer(const Request& req, Service& service) {
  if (!is_known_method(req.method))
    return error_answer(501, req.method + " is not a method this service knows");
  if (service.check_host && !host_is_local_or_allowed(req.header("Host"), service.allowed_hosts))
    return error_answer(421,
                        "this service answers on loopback only to the names of this machine; "
                        "name another with --allow-host");
  const Route route = route_of(req.path, service);
  const bool preflight = req.method == "OPTIONS";
  // Comes before the 404 below, so an unknown path without the token gets 401.
  if (std::optional<Answer> refused = token_refusal(req, service)) return std::move(*refused);
  if (req.method == "TRACE" || req.method == "CONNECT") {
    Answer answer = error_answer(405, req.method + " is not allowed on this service");
    answer.set_header("Allow",
                      route == Route::kNone ? "GET, HEAD, POST, OPTIONS" : allowed_methods(route));
    return answer;
  }
  if (route == Route::kNone) return error_answer(404, "no such resource: " + req.path);
  if (preflight) {
    Answer answer;
    answer.status = 204;
    answer.set_header("Allow", allowed_methods(route));
    // Access-Control-Allow-Origin is not set here: with_service_headers adds it to the answer
    // later. A browser may keep the preflight result for 600 seconds, ten minutes.
    if (!service.cors_origin.empty()) {
      answer.set_header("Access-Control-Allow-Methods", allowed_methods(route));
      answer.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
      answer.set_header("Access-Control-Max-Age", "600");
    }
    return answer;
  }
  const bool get = req.method == "GET" || req.method == "HEAD";
  // The first test catches the wrong kind of method for the route, the second a method of neither
  // kind. POST /v1/tables is false == false and GET /v1/price is true == true, both 405; PUT
  // /v1/price gets past the first test and is caught by the second.
  if ((route == Route::kPrice) == get || (!get && req.method != "POST")) {
    Answer answer = error_answer(405, req.method + " is not allowed on " + req.path);
    answer.set_header("Allow", allowed_methods(route));
    return answer;
  }
  switch (route) {
    case Route::kHealth:
      return json_answer(R"({"status":"ok"})");
    case Route::kReady: {
      const std::string& not_ready = service.tables.current()->not_ready();
      if (not_ready.empty()) return json_answer(R"({"status":"ready"})");
      // The replace handler puts a substitute character for bytes of the reason that are not
      // UTF-8, where the default would throw.
      Answer answer =
          json_answer(nlohmann::json{{"status", "not ready"}, {"reason", not_ready}}.dump(
              -1, ' ', false, nlohmann::json::error_handler_t::replace));
      answer.status = 503;
      return answer;
    }
    case Route::kReturnCodes:
      return json_answer(return_codes_json());
    case Route::kTables:
      return json_answer(tables_json(*service.tables.current()));
    case Route::kPage:
      return page(req, service);
    case Route::kPrice:
      return price(req, service);
    case Route::kNone:
      break;
  }
  return error_answer(404, "no such resource: " + req.path);
}

}  // namespace

Answer with_service_headers(Answer answer, Service& service) {
  answer.set_header("X-Quorvelin-Tables", "sha256=" + service.tables.current()->tables_sha256());
  answer.set_header("X-Content-Type-Options", "nosniff");
  answer.set_header("Cache-Control", "no-store");
  // Refusals pass here too: without the allowed origin a browser would hide even a 401 from the
  // page's script.
  if (!service.cors_origin.empty()) {
    answer.set_header("Access-Control-Allow-Origin", service.cors_origin);
    answer.set_header("Vary", "Origin");
  }
  return answer;
}

Answer respond(Service& service, const Request& request) {
  Answer answer = with_service_headers(route_answer(request, service), service);
  if (accepts_gzip(request.header("Accept-Encoding"))) gzip_answer(answer);
  return answer;
}

// Finding nothing here settles only the token: method, Host and path wait for respond, which asks
// for the token again.
std::optional<Answer> check_request_head(Service& service, const Request& head) {
  std::optional<Answer> refused = token_refusal(head, service);
  if (refused) refused = with_service_headers(std::move(*refused), service);
  return refused;
}

}  // namespace quorvelin
