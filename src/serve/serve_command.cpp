#include "serve/serve_command.hpp"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "pipeline/pricing_tables_load.hpp"
#include "serve/bearer_token.hpp"
#include "serve/credential_files.hpp"
#include "serve/http_server.hpp"
#include "serve/http_service.hpp"
#include "serve/listen_address.hpp"
#include "serve/log_queue.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

constexpr const char* kPrefix = "quorvelin serve: ";
constexpr int kLargeBlock = 1 << 20;
// Files the process keeps open besides its connections: the listener, the log, module hosts.
constexpr std::size_t kFilesBesideConnections = 64;

// A whole number from the setting `name`, unset or empty meaning `fallback`; false when the
// text is not a number of at least 1.
bool number_setting(const char* name, std::size_t fallback, std::size_t& value) {
  const char* text = std::getenv(name);
  value = fallback;
  if (text == nullptr || text[0] == '\0') return true;
  const std::string_view digits(text);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && end == digits.data() + digits.size() && value > 0;
}

struct Setting {
  const char* name;
  std::size_t fallback;
  const char* unit;  // for the message of a bad value
  std::size_t value = 0;
};

// The limits of the settings; false after saying which setting is wrong.
bool read_limits(ServerLimits& limits, std::size_t& most_claims, std::size_t& most_in_flight) {
  Setting settings[] = {
      {"QUORVELIN_MAX_CLAIMS", kDefaultMostClaims, "a number of claims, such as 100000"},
      {"QUORVELIN_MAX_INFLIGHT_CLAIMS", kDefaultMostClaimsInFlight,
       "a number of claims, such as 200000"},
      {"QUORVELIN_BODY_LIMIT", limits.body_bytes, "a number of bytes, such as 16777216"},
      {"QUORVELIN_MAX_CONNECTIONS", limits.connections, "a number of connections"},
      {"QUORVELIN_IDLE_TIMEOUT", 5, "a number of seconds"},
      {"QUORVELIN_HEADER_TIMEOUT", 10, "a number of seconds"},
      {"QUORVELIN_BODY_TIMEOUT", 60, "a number of seconds"},
  };
  for (Setting& s : settings)
    if (!number_setting(s.name, s.fallback, s.value)) {
      std::cerr << kPrefix << s.name << " must be " << s.unit << ", not \"" << std::getenv(s.name)
                << "\"\n";
      return false;
    }
  most_claims = settings[0].value;
  most_in_flight = settings[1].value;
  limits.body_bytes = settings[2].value;
  limits.connections = settings[3].value;
  limits.idle = std::chrono::seconds(settings[4].value);
  limits.header = std::chrono::seconds(settings[5].value);
  limits.body = std::chrono::seconds(settings[6].value);
  limits.write = limits.body;
  if (most_in_flight >= most_claims) return true;
  // Otherwise a request the claim limit allows could never be priced.
  std::cerr << kPrefix << "QUORVELIN_MAX_INFLIGHT_CLAIMS (" << most_in_flight
            << ") must be at least QUORVELIN_MAX_CLAIMS (" << most_claims << ")\n";
  return false;
}

// Every connection is an open file: the soft limit is raised to the hard one, and the cap on
// connections lowered to what that allows.
void fit_files(ServerLimits& limits) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur == RLIM_INFINITY) return;
  const std::size_t room = files.rlim_cur > kFilesBesideConnections * 2
                               ? files.rlim_cur - kFilesBesideConnections
                               : files.rlim_cur / 2;
  if (limits.connections > room) {
    std::cerr << kPrefix << "at most " << room << " connections, not " << limits.connections
              << ": the open-files limit is " << files.rlim_cur << "\n";
    limits.connections = room;
  }
}

std::string url_of(const ListenAddress& address, int port, bool tls) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return std::string(tls ? "https://" : "http://") +
         (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(port);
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
void reload(Service& service, CalculatorModules& modules, const std::string& rates_file,
            LogQueue& log) {
  std::string problem;
  TableSource rates_source;
  const std::optional<PeriodRates> rates = load_period_rates(rates_file, problem, &rates_source);
  if (!rates) {
    log.write(std::string(kPrefix) + "reload failed: " + problem + "\n" + kPrefix +
              "still pricing with the tables loaded before\n");
    return;
  }
  PricingTablesLoad load = load_pricing_tables_as_found(reference_paths(), *rates, rates_source);
  const std::string lead = load.complete() ? "reload: " : "reload failed: ";
  std::string text;
  for (const std::string& line : load.messages)
    text.append(kPrefix).append(lead + line).append("\n");
  // Written at once, so that no access-log line of a request in flight cuts into it.
  if (!load.complete()) {
    log.write(text.append(kPrefix).append("still pricing with the tables loaded before\n"));
    return;
  }
  service.tables.replace(std::make_shared<PricerPool>(std::move(load.tables), modules));
  log.write(text.append(kPrefix).append("reference files reloaded\n"));
}

// Signals are taken by this thread alone: SIGHUP reloads, SIGTERM and SIGINT stop the server,
// which lets the requests under way finish within the grace.
void handle_signals(const sigset_t& signals, HttpServer& server, Service& service,
                    CalculatorModules& modules, const std::string& rates_file, LogQueue& log) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    if (signal == SIGHUP) {
      reload(service, modules, rates_file, log);
      continue;
    }
    log.write(std::string(kPrefix) + "stopping; the requests under way may finish\n");
    server.stop();
    return;
  }
}

// The TLS files, from the options, the settings or the credentials folder; false after saying
// what is missing.
bool tls_files(const ServeOptions& options, std::string& cert, std::string& key) {
  cert = options.tls_cert.empty() ? credential_file("QUORVELIN_TLS_CERT", "tls-cert")
                                  : options.tls_cert;
  key = options.tls_key.empty() ? credential_file("QUORVELIN_TLS_KEY", "tls-key") : options.tls_key;
  if (cert.empty() != key.empty()) {
    std::cerr << kPrefix << "TLS needs both a certificate and its key; only the "
              << (cert.empty() ? "key" : "certificate") << " is given (--tls-cert, --tls-key)\n";
    return false;
  }
  if (options.allow_remote && cert.empty()) {
    std::cerr << kPrefix
              << "--allow-remote speaks only TLS: give --tls-cert FILE and --tls-key FILE "
                 "(or QUORVELIN_TLS_CERT and QUORVELIN_TLS_KEY)\n";
    return false;
  }
  return true;
}

}  // namespace

int run_serve(const ServeOptions& options) {
  const std::optional<ListenAddress> address = parse_listen_address(options.listen);
  if (!address) {
    std::cerr << kPrefix << "--listen takes ADDR:PORT, such as 127.0.0.1:8017, not \""
              << options.listen << "\"\n";
    return 2;
  }
  const bool loopback = is_loopback(*address);
  if (!options.allow_remote && !loopback) {
    std::cerr << kPrefix << address->host
              << " can be reached from other machines; listen on 127.0.0.1, or pass "
                 "--allow-remote with TLS files and set QUORVELIN_TOKEN_FILE to a file with "
                 "the access token\n";
    return 2;
  }
  ServerLimits limits;
  std::size_t most_claims = 0;
  std::size_t most_in_flight = 0;
  if (!read_limits(limits, most_claims, most_in_flight)) return 2;
  std::string cert;
  std::string key;
  if (!tls_files(options, cert, key)) return 2;
  std::string token;
  if (options.allow_remote) {
    std::string why;
    if (!read_bearer_token(token, why)) {
      std::cerr << kPrefix << "--allow-remote needs an access token: " << why << "\n";
      return 2;
    }
  }

  // A refused rates file stops the start whatever the tables: every claim would be priced
  // with rates no one asked for.
  const std::string rates_file = rates_file_path(options.rates);
  std::string rates_problem;
  TableSource rates_source;
  const std::optional<PeriodRates> rates =
      load_period_rates(rates_file, rates_problem, &rates_source);
  if (!rates) {
    std::cerr << kPrefix << rates_problem << "\n" << kPrefix << kRatesFileAdvice << "\n";
    return 2;
  }
  // Without every table no claim can be priced right, so the service does not start, unless
  // told to start all the same and say so on /readyz until a reload mends it.
  PricingTablesLoad load = load_pricing_tables_as_found(reference_paths(), *rates, rates_source);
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
  fit_files(limits);
  // Blocked before any thread starts, so every thread inherits the mask and only the signal
  // thread sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A caller that goes away while its answer is written is an error on that write, not a
  // signal that ends the process.
  signal(SIGPIPE, SIG_IGN);

  // Bodies and answers of a megabyte or more are given back to the system when freed, so a
  // large request leaves no memory behind with the thread that served it.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);

  CalculatorModules modules(module_folder());
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  Service service(std::make_shared<PricerPool>(std::move(load.tables), modules, not_ready),
                  cores - 1);
  service.page = load_web_files(web_folder(), service.page_missing);
  if (!service.page_missing.empty())
    std::cerr << kPrefix << "the desk page is not served; missing: " << service.page_missing
              << "\n";
  service.token = token;
  service.cors_origin = options.cors_origin;
  service.body_limit = limits.body_bytes;
  service.check_host = loopback;
  service.allowed_hosts = options.allow_hosts;
  service.limits.threads = &service.threads;
  service.limits.most_threads = cores;
  service.limits.most_claims = most_claims;
  ClaimsInFlight in_flight(most_in_flight);
  service.limits.in_flight = &in_flight;

  limits.workers = options.threads > 0 ? options.threads : cores;
  limits.network_threads = std::max(2u, cores);
  LogQueue log(STDERR_FILENO);
  HttpServer server(
      limits, [&service](const Request& request) { return respond(service, request); }, log);
  server.add_headers(
      [&service](Answer answer) { return with_service_headers(std::move(answer), service); });
  if (!token.empty())
    server.check_headers(
        [&service](const Request& head) { return check_request_head(service, head); });
  std::string why;
  if (!cert.empty() && !server.use_tls(cert, key, why)) {
    std::cerr << kPrefix << why << "\n";
    return 2;
  }
  const int port = server.listen(*address, why);
  if (port < 0) {
    std::cerr << kPrefix << "cannot listen on " << options.listen << ": " << why << "\n";
    return 2;
  }
  log.write(std::string(kPrefix) + "listening on " + url_of(*address, port, !cert.empty()) + "\n");

  std::thread signal_thread(
      [&] { handle_signals(signals, server, service, modules, rates_file, log); });
  server.run();
  signal_thread.join();
  if (server.workers_busy()) {
    // A request cut at the end of the grace may still be priced on a worker: the process ends
    // without waiting for it.
    log.write(std::string(kPrefix) + "stopped; requests still being priced were cut\n");
    log.flush(3);
    std::_Exit(0);
  }
  log.write(std::string(kPrefix) + "stopped\n");
  return 0;
}

}  // namespace quorvelin
