#pragma once
// The network side of the service: HTTP/1.1 over TCP, or over TLS, on a few threads for any
// number of connections. Each request is read whole under deadlines, handed to a worker
// thread, and its answer written back in order; the framing HTTP/1.1 forbids is refused here.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "serve/http_exchange.hpp"
#include "serve/listen_address.hpp"
#include "serve/log_queue.hpp"

namespace quorvelin {

struct ServerLimits {
  std::size_t header_bytes = std::size_t{16} << 10;  // the request line and every header
  std::size_t body_bytes = std::size_t{16} << 20;
  std::chrono::milliseconds idle{std::chrono::seconds(5)};     // for a first byte
  std::chrono::milliseconds header{std::chrono::seconds(10)};  // for the whole header
  std::chrono::milliseconds body{std::chrono::seconds(60)};    // for the whole body
  std::chrono::milliseconds write{std::chrono::seconds(60)};   // for each piece of an answer
  std::chrono::milliseconds grace{std::chrono::seconds(5)};    // for requests under way at a stop
  std::size_t connections = 10000;  // past it, callers wait in the listen backlog
  int backlog = 4096;
  unsigned network_threads = 2;
  // A request whose body is no larger is handled on the network thread that read it, since
  // the hop to a worker would cost more than the request; larger ones go to the workers, so
  // that no network thread is held for long.
  std::size_t inline_body = std::size_t{64} << 10;
  // A body of a known length at least this large is handed to a worker while it arrives, so
  // that it is read as the rest comes, by at most `arriving_at_once` requests at once (others
  // are read whole first); 0: every body is read whole first.
  std::size_t arriving_body = std::size_t{256} << 10;
  unsigned arriving_at_once = 2;
  unsigned workers = 8;  // requests with larger bodies handled at once
};

// Runs on a worker thread; what it throws is answered as 500 and logged.
using RequestHandler = std::function<Answer(const Request&)>;
// Runs on a network thread once a request's header is whole, with the request as yet without
// its body: an answer refuses the request before its body is read, and ends the connection.
using HeaderCheck = std::function<std::optional<Answer>(const Request&)>;
// Adds the headers every answer of the service carries to an answer the server makes itself.
using AnswerHeaders = std::function<Answer(Answer)>;

class HttpServer {
 public:
  HttpServer(const ServerLimits& limits, RequestHandler handler, LogQueue& log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Speaks TLS with this certificate chain and key (PEM files; the key's must be its owner's
  // alone); false with the reason.
  bool use_tls(const std::string& certificate, const std::string& key, std::string& why);
  // Checks each request's header with `check` before its body is read.
  void check_headers(HeaderCheck check);
  // The answers the server makes itself (a refused framing, a failed handler) get `headers`.
  void add_headers(AnswerHeaders headers);
  // Binds the address for this process alone; the port bound (the one asked for, or a free
  // one for 0), or -1 with the reason.
  int listen(const ListenAddress& address, std::string& why);
  // Serves until stop() and the end of the requests under way (or their grace).
  void run();
  // From any thread: takes no new connection, lets requests under way finish within the grace,
  // then cuts what is left.
  void stop();
  // Whether a worker is still handling a request that was cut.
  bool workers_busy() const;

  // What the threads share; defined where they are.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorvelin
