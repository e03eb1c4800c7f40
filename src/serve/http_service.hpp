#pragma once
// The service's routes on an HTTP server: the pricing API, the listings and the desk page.

#include <cstddef>
#include <map>
#include <string>

#include "serve/price_request.hpp"
#include "serve/service_tables.hpp"
#include "serve/web_files.hpp"

namespace httplib {
class Server;
}

namespace quorvelin {

struct Service {
  Service(std::shared_ptr<PricerPool> pool, std::size_t helper_threads)
      : tables(std::move(pool)), helpers(helper_threads) {}

  ServiceTables tables;
  std::map<std::string, WebFile> page;
  std::string page_missing;  // page files that could not be read
  std::string token;         // asked of every request when not empty
  std::string cors_origin;   // empty: no CORS headers
  std::size_t body_limit = std::size_t{16} << 20;
  HelperThreads helpers;  // threads that help price large bodies
  PricingLimits limits;
};

void install_routes(httplib::Server& server, Service& service);

}  // namespace quorvelin
