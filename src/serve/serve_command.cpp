#include "serve/serve_command.hpp"

#include <httplib.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "batch/pricing_tables_load.hpp"
#include "serve/access_log.hpp"
#include "serve/bearer_token.hpp"
#include "serve/bounded_task_queue.hpp"
#include "serve/http_service.hpp"
#include "serve/listen_address.hpp"

namespace quorvelin {
namespace {

constexpr const char* kPrefix = "quorvelin serve: ";
constexpr std::size_t kDefaultBodyLimit = std::size_t{16} << 20;
// Seconds a caller may stay silent while a request is read or its answer written, and an idle
// kept-alive connection is held.
constexpr time_t kReadTimeout = 5;
constexpr time_t kWriteTimeout = 5;
constexpr time_t kIdleTimeout = 5;
constexpr std::size_t kRequestsPerConnection = 1000;
constexpr int kLargeBlock = 1 << 20;

// A count setting (bytes, claims) above 0; unset or empty means `fallback`. False, with the
// reason on standard error, when it is no such number.
bool count_setting(const char* name, std::size_t fallback, const char* unit, std::size_t& count) {
  const char* value = std::getenv(name);
  count = fallback;
  if (value == nullptr || value[0] == '\0') return true;
  const std::string_view text(value);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec == std::errc() && end == text.data() + text.size() && count > 0) return true;
  std::cerr << kPrefix << name << " must be a number of " << unit << " above 0, such as "
            << fallback << ", not \"" << text << "\"\n";
  return false;
}

// The limits the settings give; false when one is not a number, or they do not fit together.
bool limit_settings(std::size_t& body_limit, std::size_t& most_claims, std::size_t& in_flight) {
  if (!count_setting("QUORVELIN_BODY_LIMIT", kDefaultBodyLimit, "bytes", body_limit) ||
      !count_setting("QUORVELIN_MAX_CLAIMS", kDefaultMostClaims, "claims", most_claims) ||
      !count_setting("QUORVELIN_MAX_INFLIGHT_CLAIMS", kDefaultMostClaimsInFlight, "claims",
                     in_flight))
    return false;
  if (in_flight >= most_claims) return true;
  // Otherwise a request the claim limit allows could never be priced.
  std::cerr << kPrefix << "QUORVELIN_MAX_INFLIGHT_CLAIMS (" << in_flight
            << ") must be at least QUORVELIN_MAX_CLAIMS (" << most_claims << ")\n";
  return false;
}

std::string url_of(const ListenAddress& address, int port) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(port);
}

// The load's lines joined, for /readyz; empty when every table loaded with entries.
std::string not_ready_reason(const PricingTablesLoad& load) {
  std::string reason;
  for (const std::string& line : load.messages)
    reason.append(reason.empty() ? "" : "; ").append(line);
  return reason;
}

// A reload that leaves any table failed or without entries is refused: pricing every claim
// against an empty table would answer each one "INVALID MSA CODE ." as if the claim were wrong.
void reload(Service& service, CalculatorModules& modules) {
  PricingTablesLoad load = load_pricing_tables_as_found();
  const std::string lead = load.complete() ? "reload: " : "reload failed: ";
  std::string text;
  for (const std::string& line : load.messages)
    text.append(kPrefix).append(lead + line).append("\n");
  // Written at once, so that no access-log line of a request in flight cuts into it.
  if (!load.complete()) {
    write_log_line(text.append(kPrefix).append("still pricing with the tables loaded before\n"));
    return;
  }
  service.tables.replace(std::make_shared<PricerPool>(std::move(load.tables), &modules));
  write_log_line(text.append(kPrefix).append("reference files reloaded\n"));
}

// Signals are taken by this thread alone: SIGHUP reloads, SIGTERM and SIGINT stop the server,
// which finishes the requests it has begun.
void handle_signals(const sigset_t& signals, httplib::Server& server, Service& service,
                    CalculatorModules& modules) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    if (signal == SIGHUP) {
      reload(service, modules);
      continue;
    }
    server.stop();
    return;
  }
}

}  // namespace

int run_serve(const ServeOptions& options) {
  const std::optional<ListenAddress> address = parse_listen_address(options.listen);
  if (!address) {
    std::cerr << kPrefix << "--listen takes ADDR:PORT, such as 127.0.0.1:8017, not \""
              << options.listen << "\"\n";
    return 2;
  }
  if (!options.allow_remote && !is_loopback(*address)) {
    std::cerr << kPrefix << address->host
              << " can be reached from other machines; listen on 127.0.0.1, or pass "
                 "--allow-remote and set QUORVELIN_TOKEN_FILE to a file with the access token\n";
    return 2;
  }
  std::size_t body_limit = 0;
  std::size_t most_claims = 0;
  std::size_t most_in_flight = 0;
  if (!limit_settings(body_limit, most_claims, most_in_flight)) return 2;
  std::string token;
  if (options.allow_remote) {
    std::string why;
    if (!read_bearer_token(token, why)) {
      std::cerr << kPrefix << "--allow-remote needs an access token: " << why << "\n";
      return 2;
    }
  }

  // Without every table no claim can be priced right, so the service does not start, unless
  // told to start all the same and say so on /readyz until a reload mends it.
  PricingTablesLoad load = load_pricing_tables_as_found();
  for (const std::string& line : load.messages) std::cerr << kPrefix << line << "\n";
  const std::string not_ready = not_ready_reason(load);
  if (!load.complete() && !options.allow_empty_tables) {
    std::cerr << kPrefix
              << (load.file_failed ? reference_files_advice()
                                   : "a table without entries fails the lookup of every claim; "
                                     "name files with entries in CBSAXFILE, HRGFILE and REVFILE")
              << "; or pass --allow-empty-tables to start all the same, not ready (/readyz "
                 "answers 503) until a reload (SIGHUP) loads every table\n";
    return 2;
  }
  if (!load.complete())
    std::cerr << kPrefix << "starting without every table (--allow-empty-tables): not ready\n";
  // Blocked before any thread starts, so every thread inherits the mask and only the signal
  // thread sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // Bodies and answers of a megabyte or more are given back to the system when freed, so a
  // large request leaves no memory behind with the thread that served it.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);

  CalculatorModules modules(calculator_modules_folder());
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  Service service(std::make_shared<PricerPool>(std::move(load.tables), &modules, not_ready),
                  cores - 1);
  service.page = load_web_files(web_folder(), service.page_missing);
  if (!service.page_missing.empty())
    std::cerr << kPrefix << "the desk page is not served; missing: " << service.page_missing
              << "\n";
  service.token = token;
  service.cors_origin = options.cors_origin;
  service.body_limit = body_limit;
  service.limits.helpers = &service.helpers;
  service.limits.most_helpers = cores - 1;
  service.limits.most_claims = most_claims;
  ClaimsInFlight in_flight(most_in_flight);
  service.limits.in_flight = &in_flight;

  httplib::Server server;
  const std::size_t threads = options.threads;
  server.new_task_queue = [threads] { return new BoundedTaskQueue(threads, threads); };
  server.set_read_timeout(kReadTimeout);
  server.set_write_timeout(kWriteTimeout);
  server.set_keep_alive_timeout(kIdleTimeout);
  server.set_keep_alive_max_count(kRequestsPerConnection);
  server.set_payload_max_length(body_limit);
  server.set_tcp_nodelay(true);
  install_routes(server, service);

  int port = address->port;
  if (port == 0)
    port = server.bind_to_any_port(address->host);
  else if (!server.bind_to_port(address->host, port))
    port = -1;
  if (port < 0) {
    std::cerr << kPrefix << "cannot listen on " << options.listen
              << ": the address is in use or not of this machine\n";
    return 2;
  }
  std::cerr << kPrefix << "listening on " << url_of(*address, port) << std::endl;

  std::thread signal_thread([&] { handle_signals(signals, server, service, modules); });
  server.listen_after_bind();
  // The server also ends when listening fails; the signal thread is then told to end.
  if (signal_thread.joinable()) {
    pthread_kill(signal_thread.native_handle(), SIGTERM);
    signal_thread.join();
  }
  std::cerr << kPrefix << "stopped\n";
  return 0;
}

}  // namespace quorvelin
