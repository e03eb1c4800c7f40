#include "serve/http_service.hpp"

#include <httplib.h>
#include <malloc.h>

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>

#include "serve/access_log.hpp"
#include "serve/bearer_token.hpp"
#include "serve/reference_listing.hpp"

namespace quorvelin {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The page may use its own files and nothing else: no inline script, no other origin.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'";

enum class Route { kNone, kPage, kHealth, kReady, kReturnCodes, kTables, kPrice };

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

void answer_json(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.body = std::move(body);
  res.set_header("Content-Type", "application/json");
}

void answer_error(httplib::Response& res, int status, const std::string& error,
                  const std::string& field = {}) {
  // A message may quote the caller's bytes, which need not be UTF-8: those are shown as U+FFFD.
  answer_json(res, status,
              json{{"error", error}, {"field", field.empty() ? json() : json(field)}}.dump(
                  -1, ' ', false, json::error_handler_t::replace));
}

const char* status_text(int status) {
  switch (status) {
    case 400:
      return "the request is not well-formed HTTP";
    case 404:
      return "no such resource";
    case 405:
      return "method not allowed here";
    case 408:
      return "the request came too slowly";
    case 414:
      return "the request path is too long";
    case 431:
      return "the request headers are too large";
    default:
      break;
  }
  return status < 500 ? "the request was refused" : "the server failed";
}

// The microseconds of a request run from when its headers are read; the server library keeps
// no place for it in the request, and a thread serves one request at a time.
thread_local Clock::time_point request_start;

// Memory freed by a large request goes back to the system at once, rather than staying with
// the thread that served it: after a burst the service is back to its size before it.
constexpr std::size_t kLargeRequest = std::size_t{1} << 20;
constexpr std::size_t kSmallAnswer = std::size_t{64} << 10;

void price(const httplib::Request& req, httplib::Response& res, Service& service) {
  const std::optional<BodyFormat> format = body_format_of(req.get_header_value("Content-Type"));
  if (!format) {
    answer_error(res, 415,
                 "send the claims as application/json, application/x-ndjson or text/csv, not \"" +
                     req.get_header_value("Content-Type") + "\"");
    return;
  }
  std::vector<std::string> answer;
  RequestError error;
  auto held = std::make_shared<ClaimsInFlight::Held>();
  const bool priced = price_body(*format, req.body, service.limits, service.tables.current(),
                                 answer, error, held.get());
  if (!priced) {
    if (error.retry_after > 0) res.set_header("Retry-After", std::to_string(error.retry_after));
    answer_error(res, error.status, error.error, error.field);
    if (req.body.size() >= kLargeRequest) malloc_trim(0);
    return;
  }
  res.status = 200;
  if (answer.size() == 1 && answer[0].size() < kSmallAnswer) {
    res.body = std::move(answer[0]);
    res.set_header("Content-Type", content_type_of(*format));
    return;
  }
  // The parts of a large answer are written one after another, not joined first; its claims
  // stay in flight until it has been sent.
  auto pieces = std::make_shared<std::vector<std::string>>(std::move(answer));
  std::size_t length = 0;
  for (const std::string& piece : *pieces) length += piece.size();
  res.set_content_provider(
      length, content_type_of(*format),
      [pieces](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
        std::size_t start = 0;
        for (const std::string& piece : *pieces) {
          if (offset < start + piece.size()) {
            const std::size_t at = offset - start;
            return sink.write(piece.data() + at, std::min(wanted, piece.size() - at));
          }
          start += piece.size();
        }
        return false;
      },
      [pieces, held](bool) mutable {
        std::vector<std::string>().swap(*pieces);
        held.reset();
        malloc_trim(0);
      });
}

void page(const httplib::Request& req, httplib::Response& res, const Service& service) {
  const auto file = service.page.find(req.path == "/index.html" ? "/" : req.path);
  if (file == service.page.end()) {
    answer_error(res, 404, "the desk page is not installed (" + service.page_missing + ")");
    return;
  }
  res.status = 200;
  res.body = file->second.content;
  res.set_header("Content-Type", file->second.content_type);
  res.set_header("Content-Security-Policy", kPagePolicy);
}

void respond(const httplib::Request& req, httplib::Response& res, Service& service) {
  const Route route = route_of(req.path, service);
  const bool preflight = req.method == "OPTIONS";
  // A browser's preflight carries no credentials; it is answered without them when CORS is on.
  // The desk page's own files hold nothing of the service's: a browser must load them to be
  // asked for the token the page then sends with every call.
  if (!service.token.empty() && route != Route::kPage &&
      !(preflight && !service.cors_origin.empty()) &&
      !bearer_matches(req.get_header_value("Authorization"), service.token)) {
    res.set_header("WWW-Authenticate", "Bearer");
    answer_error(res, 401, "send Authorization: Bearer with the service's access token");
    return;
  }
  if (route == Route::kNone) {
    answer_error(res, 404, "no such resource: " + req.path);
    return;
  }
  if (preflight) {
    res.status = 204;
    res.set_header("Allow", allowed_methods(route));
    if (!service.cors_origin.empty()) {
      res.set_header("Access-Control-Allow-Methods", allowed_methods(route));
      res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
      res.set_header("Access-Control-Max-Age", "600");
    }
    return;
  }
  const bool get = req.method == "GET" || req.method == "HEAD";
  if ((route == Route::kPrice) == get || (!get && req.method != "POST")) {
    res.set_header("Allow", allowed_methods(route));
    answer_error(res, 405, req.method + " is not allowed on " + req.path);
    return;
  }
  switch (route) {
    case Route::kHealth:
      answer_json(res, 200, R"({"status":"ok"})");
      return;
    case Route::kReady: {
      const std::string& not_ready = service.tables.current()->not_ready();
      if (not_ready.empty())
        answer_json(res, 200, R"({"status":"ready"})");
      else
        answer_json(res, 503,
                    json{{"status", "not ready"}, {"reason", not_ready}}.dump(
                        -1, ' ', false, json::error_handler_t::replace));
      return;
    }
    case Route::kReturnCodes:
      answer_json(res, 200, return_codes_json());
      return;
    case Route::kTables:
      answer_json(res, 200, tables_json(*service.tables.current()));
      return;
    case Route::kPage:
      page(req, res, service);
      return;
    case Route::kPrice:
      price(req, res, service);
      return;
    case Route::kNone:
      break;
  }
}

}  // namespace

void install_routes(httplib::Server& server, Service& service) {
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    request_start = Clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Every method of every path comes to one place, after the body (if any) has been read
  // within the limit, so that a refused request leaves nothing unread on its connection.
  const auto handler = [&service](const httplib::Request& req, httplib::Response& res) {
    respond(req, res, service);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [&service](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413)
          answer_error(res, 413,
                       "the request body is larger than the limit of " +
                           std::to_string(service.body_limit) +
                           " bytes (QUORVELIN_BODY_LIMIT); send the claims in several requests");
        else
          answer_error(res, res.status, status_text(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res,
                                  std::exception_ptr failure) {
    std::string what = "unknown failure";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    write_log_line("quorvelin serve: " + req.method + " " + req.path + " failed: " + what + "\n");
    answer_error(res, 500, "the server failed on this request; the failure has been logged");
  });
  server.set_post_routing_handler([&service](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Quorvelin-Tables", "sha256=" + service.tables.current()->tables_sha256());
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    if (!service.cors_origin.empty()) {
      res.set_header("Access-Control-Allow-Origin", service.cors_origin);
      res.set_header("Vary", "Origin");
    }
  });
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    const Clock::time_point now = Clock::now();
    const long long micros =
        request_start == Clock::time_point{}
            ? 0
            : std::chrono::duration_cast<std::chrono::microseconds>(now - request_start).count();
    request_start = {};
    write_log_line(access_log_line(std::chrono::system_clock::now(), req.method, req.path,
                                   res.status, micros));
  });
}

}  // namespace quorvelin
