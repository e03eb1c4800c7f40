#pragma once
// The service's routes: the pricing API, the listings and the desk page.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serve/http_exchange.hpp"
#include "serve/memory_give_back.hpp"
#include "serve/price_request.hpp"
#include "serve/service_tables.hpp"
#include "serve/web_files.hpp"

namespace quorvelin {

struct Service {
  Service(std::shared_ptr<PricerPool> pool, std::size_t pricing_threads)
      : tables(std::move(pool)), threads(pricing_threads) {}

  ServiceTables tables;
  std::map<std::string, WebFile> page;
  std::string page_missing;  // page files that could not be read
  std::string token;         // asked of every request when not empty
  std::string cors_origin;   // empty: no CORS headers
  // On loopback only these Host names are answered (with any port), besides the loopback
  // addresses and localhost, so a page of another site cannot reach the service by a name
  // that resolves to this machine.
  bool check_host = false;
  std::vector<std::string> allowed_hosts;
  std::size_t body_limit = std::size_t{16} << 20;
  PricingThreads threads;  // that large bodies are priced with, besides their own
  PricingLimits limits;
  // Held too by the answers under way, which may end after the service.
  std::shared_ptr<MemoryGiveBack> memory = std::make_shared<MemoryGiveBack>();
};

// The answer to one request; runs on a worker thread.
Answer respond(Service& service, const Request& request);
// The headers every answer carries: the tables it was priced with, and what browsers are told.
Answer with_service_headers(Answer answer, Service& service);
// Run once a request's header is whole, before its body is read: the answer that refuses it
// then (401 without the token), or nothing.
std::optional<Answer> check_request_head(Service& service, const Request& head);

}  // namespace quorvelin
