#include "serve/http_server.hpp"

#include <openssl/ssl.h>

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "serve/access_log.hpp"
#include "serve/arriving_body.hpp"
#include "serve/body_room.hpp"
#include "serve/credential_files.hpp"

namespace quorvelin {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

constexpr std::chrono::seconds kClosingTime{2};  // to read what a refused caller still sends
constexpr std::chrono::milliseconds kAcceptPause{100};
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kChunkEnd = "\r\n";
// Each read takes what room the buffer has: a few kilobytes serve a header, a body is read in
// reads of this size (fewer wake-ups of the threads), and the room goes back between requests.
constexpr std::size_t kHeaderReadBytes = 4096;
constexpr std::size_t kBodyReadBytes = 65536;
constexpr std::size_t kLeastRead = 512;  // the HTTP reader's least read into a buffer
// Pieces of a streamed answer made ahead of the one being sent, at most this many bytes.
constexpr std::size_t kPiecesAheadBytes = std::size_t{1} << 20;
constexpr std::size_t kSpentPieces = 4;
// The room of large bodies is kept while they come, and let go once none has come for this long.
constexpr std::chrono::seconds kBodyRoomQuiet{1};

// A whole read or write in steps as large as the kernel takes, rather than the library's
// default of 64 KB a step: each step is a turn through the network threads.
std::size_t in_large_steps(const error_code& ec, std::size_t) {
  return ec ? 0 : std::size_t{1} << 30;
}

// What the server asks of each connection; both run on the connection's own network thread.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void stop_if_idle() = 0;  // the server stops: a connection between requests ends now
  // The grace is over: whatever is under way ends now; `done` runs once it has.
  virtual void cut(std::function<void()> done) = 0;
};

std::string address_of(const tcp::socket& socket) {
  error_code ec;
  const tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return "-";
  const net::ip::address address = peer.address();
  const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return host + ":" + std::to_string(peer.port());
}

std::string made_id_prefix() {
  std::random_device random;
  char text[20];
  std::snprintf(text, sizeof text, "%08x%08x-", random(), random());
  return text;
}

bool is_method(std::string_view method, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (method == name) return true;
  return false;
}

}  // namespace

struct HttpServer::State : std::enable_shared_from_this<HttpServer::State> {
  State(const ServerLimits& l, RequestHandler h, LogQueue& q)
      : limits(l),
        handler(std::move(h)),
        log(q),
        workers(std::max(1u, l.workers)),
        acceptor(net::make_strand(io)),
        grace_timer(acceptor.get_executor()),
        accept_timer(acceptor.get_executor()),
        room_timer(acceptor.get_executor()),
        id_prefix(made_id_prefix()) {
    for (unsigned i = 1; i < std::max(1u, l.network_threads); ++i)
      more_io.push_back(std::make_unique<net::io_context>(1));
    kept.push_back(net::make_work_guard(io));
    for (const auto& context : more_io) kept.push_back(net::make_work_guard(*context));
  }

  void accept();
  void start_session(tcp::socket socket);
  void remember(const std::shared_ptr<Connection>& connection);
  void forget(Connection* connection);
  void begin_stop();
  void cut_all();
  void stop_threads();
  std::string make_id() { return id_prefix + std::to_string(++made_ids); }

  // A large body that has been handled: its room serves the next one.
  void keep_body_room(std::string body) {
    body_room.give_back(std::move(body), Clock::now());
    net::post(acceptor.get_executor(), [self = shared_from_this()] { self->watch_body_room(); });
  }
  void watch_body_room() {
    if (room_watched || stopping) return;
    room_watched = true;
    room_timer.expires_after(kBodyRoomQuiet);
    room_timer.async_wait([self = shared_from_this()](error_code ec) {
      self->room_watched = false;
      if (!ec && self->body_room.let_go_unused(Clock::now() - kBodyRoomQuiet))
        self->watch_body_room();
    });
  }

  // The route's answer, or 500 for what it throws; counted while it runs.
  Answer answer(const Request& request) {
    try {
      return handler(request);
    } catch (const std::exception& e) {
      log.write("quorvelin serve: " + printable(request.method) + " " + printable(request.path) +
                " failed: " + e.what() + "\n");
    } catch (...) {
      log.write("quorvelin serve: " + printable(request.method) + " " + printable(request.path) +
                " failed\n");
    }
    return own_answer(
        error_answer(500, "the server failed on this request; the failure has been logged"));
  }

  // An answer the server makes itself, with the headers of every answer.
  Answer own_answer(Answer answer) const {
    return answer_headers ? answer_headers(std::move(answer)) : answer;
  }

  ServerLimits limits;
  RequestHandler handler;
  HeaderCheck header_check;
  AnswerHeaders answer_headers;
  LogQueue& log;
  // Each network thread runs a context of its own, so that a connection's turns never wait on
  // another thread's; `io` also holds the acceptor and the server's timers.
  net::io_context io{1};
  std::vector<std::unique_ptr<net::io_context>> more_io;
  // The contexts run until the stop, even while none of their connections has work; let go on
  // the acceptor's strand.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> kept;
  std::size_t next_io = 0;  // the context of the next connection, on the acceptor's strand
  net::thread_pool workers;
  std::optional<net::ssl::context> tls;
  tcp::acceptor acceptor;
  net::steady_timer grace_timer;
  net::steady_timer accept_timer;
  BodyRoom body_room;
  net::steady_timer room_timer;
  bool room_watched = false;  // on the acceptor's strand
  std::atomic<bool> stopping{false};
  std::atomic<int> busy{0};           // workers handling a request or making a piece of an answer
  std::atomic<unsigned> arriving{0};  // requests handled while their bodies arrive

  // Whether one more request may be handled while its body arrives.
  bool take_arriving() {
    unsigned now = arriving.load();
    while (now < limits.arriving_at_once)
      if (arriving.compare_exchange_weak(now, now + 1)) return true;
    return false;
  }
  std::string id_prefix;
  std::atomic<unsigned long long> made_ids{0};

  std::mutex mutex;  // guards what follows
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
  bool accept_paused = false;
};

namespace {

template <class Stream>
constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

// One connection: requests read one after another (pipelined ones too), each answered in turn.
template <class Stream>
class Session : public Connection, public std::enable_shared_from_this<Session<Stream>> {
 public:
  Session(std::shared_ptr<HttpServer::State> server, Stream stream, std::string client)
      : server_(std::move(server)), stream_(std::move(stream)), client_(std::move(client)) {}
  ~Session() override { server_->forget(this); }

  void start() {
    if constexpr (kTls<Stream>) {
      tcp().expires_after(server_->limits.header);
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](error_code ec) {
                                if (ec || self->phase_ == Phase::kClosed) return self->close();
                                self->wait_request();
                              });
    } else {
      wait_request();
    }
  }

  void stop_if_idle() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      if (self->phase_ == Phase::kIdle) self->close();
    });
  }

  void cut(std::function<void()> done) override {
    net::post(stream_.get_executor(), [self = this->shared_from_this(), done] {
      if (self->phase_ != Phase::kClosed) {
        if (self->phase_ != Phase::kIdle) self->log_answer(true);
        self->close();
      }
      done();
    });
  }

 private:
  enum class Phase { kIdle, kReading, kHandling, kWriting, kClosed };

  beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }
  const ServerLimits& limits() const { return server_->limits; }

  // Between requests: the next one may already be in the buffer (pipelined), or its first
  // byte is awaited for the idle time.
  void wait_request() {
    if (server_->stopping) return closing();
    if (buffer_.size() > 0) return read_header();
    if (buffer_.capacity() > kHeaderReadBytes) buffer_.shrink_to_fit();
    phase_ = Phase::kIdle;
    tcp().expires_after(limits().idle);
    stream_.async_read_some(buffer_.prepare(kHeaderReadBytes),
                            [self = this->shared_from_this()](error_code ec, std::size_t n) {
                              self->buffer_.commit(n);
                              if (self->phase_ == Phase::kClosed) return;
                              if (ec && n == 0) return self->close();
                              self->read_header();
                            });
  }

  void read_header() {
    phase_ = Phase::kReading;
    started_ = Clock::now();
    method_.clear();
    path_.clear();
    id_ = server_->make_id();
    bytes_ = 0;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().header_bytes));
    parser_->body_limit(limits().body_bytes);
    tcp().expires_after(limits().header);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](error_code ec, std::size_t) {
                              if (self->phase_ == Phase::kClosed) return;
                              if (ec) return self->read_failed(ec);
                              self->check_header();
                            });
  }

  void read_failed(error_code ec) {
    if (ec == beast::error::timeout) {
      // The stream is closed by its deadline; the line says the caller was too slow.
      status_ = 408;
      log_answer(false);
      return close();
    }
    if (ec == http::error::end_of_stream || ec == net::error::eof ||
        ec == net::ssl::error::stream_truncated || ec == net::error::connection_reset)
      return close();
    if (ec == http::error::header_limit)
      return refuse(431, "the request's header section is larger than " +
                             std::to_string(limits().header_bytes) + " bytes");
    if (ec == http::error::body_limit)
      return refuse(413, "the request body is larger than the limit of " +
                             std::to_string(limits().body_bytes) +
                             " bytes (QUORVELIN_BODY_LIMIT); send the claims in several requests");
    if (ec == http::error::bad_content_length)
      return refuse(400, "the request's Content-Length is repeated or not a number");
    if (ec == http::error::bad_transfer_encoding)
      return refuse(400, "the request's Transfer-Encoding is not chunked, or comes with a length");
    refuse(400, "the request is not well-formed HTTP/1.1: " + ec.message());
  }

  // The header is whole: what HTTP/1.1 forbids, or the service cannot take, is refused before
  // the body is read.
  void check_header() {
    const auto& message = parser_->get();
    method_ = std::string(message.method_string());
    const std::string_view target = message.target();
    path_ = std::string(target.substr(0, target.find('?')));
    id_ = request_id_of(message["X-Request-Id"], id_);
    if (message.version() != 11 && message.version() != 10)
      return refuse(505, "the service speaks HTTP/1.1");
    if (message.count(http::field::host) > 1)
      return refuse(400, "the request gives Host more than once");
    if (message.version() == 11 && message.count(http::field::host) == 0)
      return refuse(400, "an HTTP/1.1 request needs a Host header");
    if (message.count(http::field::transfer_encoding) > 0 && !parser_->chunked())
      return refuse(400, "the request's Transfer-Encoding is not chunked");
    if (is_method(method_, {"POST", "PUT", "PATCH"}) && !parser_->content_length() &&
        !parser_->chunked())
      return refuse(411, "send the body with a Content-Length (or chunked)");
    if (server_->header_check) {
      // A caller without the right to send a body is answered before a byte of it is read.
      if (std::optional<Answer> refused = server_->header_check(request_of(message))) {
        close_after_ = true;
        keep_alive_ = false;
        version_ = 11;
        head_ = method_ == "HEAD";
        return write_answer(std::move(*refused));
      }
    }
    if (parser_->is_done()) return handle();
    if (beast::iequals(message[http::field::expect], "100-continue") && message.version() == 11) {
      net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                       [self = this->shared_from_this()](error_code ec, std::size_t) {
                         if (self->phase_ == Phase::kClosed) return;
                         if (ec) return self->close();
                         self->read_body();
                       });
      return;
    }
    read_body();
  }

  void read_body() {
    tcp().expires_after(limits().body);
    const auto length = parser_->content_length();
    if (length && *length > kBodyReadBytes && *length <= limits().body_bytes)
      return read_body_of_length(static_cast<std::size_t>(*length));
    // A body of known length takes room for what is yet to come alone: a small one has most
    // often come with its header, and the connection's buffer then keeps its few kilobytes.
    std::size_t room = kBodyReadBytes;
    if (length) {
      const std::size_t to_come =
          static_cast<std::size_t>(*length) - std::min<std::size_t>(buffer_.size(), *length);
      room = to_come == 0 ? 0 : std::max(to_come, kLeastRead);
    }
    buffer_.reserve(buffer_.size() + room);
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](error_code ec, std::size_t) {
                       if (self->phase_ == Phase::kClosed) return;
                       if (ec) return self->read_failed(ec);
                       self->handle();
                     });
  }

  // A large body of known length is read straight into its own text in reads as large as the
  // rest of it, rather than through the parser's buffer a few kilobytes at a time. Its bytes
  // already read with the header come first.
  void read_body_of_length(std::size_t length) {
    if (limits().arriving_body > 0 && length >= limits().arriving_body && server_->take_arriving())
      return read_arriving(length);
    std::string& body = parser_->get().body();
    body = server_->body_room.take(length);
    const std::size_t have = std::min(buffer_.size(), length);
    body.append(static_cast<const char*>(buffer_.data().data()), have);
    buffer_.consume(have);
    body.resize(length);
    net::async_read(stream_, net::buffer(body.data() + have, length - have), in_large_steps,
                    [self = this->shared_from_this()](error_code ec, std::size_t) {
                      if (self->phase_ == Phase::kClosed) return;
                      if (ec) return self->read_failed(ec);
                      self->handle();
                    });
  }

  // A large body handed to a worker while it arrives, so that its claims are read as the rest
  // comes. Its answer is written once the body is whole, as any other's; a body cut off by the
  // caller or its deadline ends the connection, and the worker's answer is dropped.
  void read_arriving(std::size_t length) {
    std::string text = server_->body_room.take(length);
    const std::size_t have = std::min(buffer_.size(), length);
    text.append(static_cast<const char*>(buffer_.data().data()), have);
    buffer_.consume(have);
    text.resize(length);
    arriving_ = std::make_shared<ArrivingBody>(std::move(text), have);
    body_whole_ = false;
    arrived_answer_.reset();
    auto& message = parser_->get();
    keep_alive_ = message.keep_alive();
    version_ = message.version();
    head_ = method_ == "HEAD";
    Request request = request_of(message);
    request.arriving = arriving_;
    parser_.reset();
    phase_ = Phase::kHandling;
    ++server_->busy;
    net::post(server_->workers, [self = this->shared_from_this(), request = std::move(request),
                                 guard = net::make_work_guard(stream_.get_executor())]() mutable {
      Answer answer = self->server_->answer(request);
      request.arriving.reset();
      --self->server_->arriving;
      --self->server_->busy;
      net::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
        self->arriving_answered(std::move(answer));
      });
    });
    read_arriving_from(have);
  }

  void read_arriving_from(std::size_t have) {
    const std::size_t length = arriving_->text().size();
    if (have == length) return arriving_whole();
    stream_.async_read_some(net::buffer(arriving_->room() + have, length - have),
                            [self = this->shared_from_this(), have](error_code ec, std::size_t n) {
                              if (self->phase_ == Phase::kClosed) return;
                              if (n > 0) self->arriving_->arrived(have + n);
                              if (ec) {
                                if (ec == beast::error::timeout) {
                                  self->status_ = 408;  // the caller was too slow
                                  self->log_answer(false);
                                }
                                return self->close();
                              }
                              self->read_arriving_from(have + n);
                            });
  }

  void arriving_whole() {
    tcp().expires_never();
    body_whole_ = true;
    if (arrived_answer_) finish_arriving();
  }

  void arriving_answered(Answer answer) {
    if (phase_ == Phase::kClosed) return;
    arrived_answer_ = std::move(answer);
    if (body_whole_) finish_arriving();
  }

  // The body is whole and the worker done with it: its room serves the next body.
  void finish_arriving() {
    server_->keep_body_room(arriving_->take_text());
    arriving_.reset();
    Answer answer = std::move(*arrived_answer_);
    arrived_answer_.reset();
    write_answer(std::move(answer));
  }

  // The request of `message`, without its body.
  template <class Message>
  Request request_of(const Message& message) const {
    Request request;
    request.method = method_;
    request.target = std::string(message.target());
    request.path = path_;
    for (const auto& field : message)
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.client = client_;
    request.id = id_;
    return request;
  }

  void handle() {
    tcp().expires_never();
    auto& message = parser_->get();
    keep_alive_ = message.keep_alive();
    version_ = message.version();
    head_ = method_ == "HEAD";
    Request request = request_of(message);
    request.body = std::move(message.body());
    parser_.reset();
    phase_ = Phase::kHandling;
    if (request.body.size() <= limits().inline_body) {
      write_answer(server_->answer(request));
      return;
    }
    ++server_->busy;
    net::post(server_->workers, [self = this->shared_from_this(), request = std::move(request),
                                 guard = net::make_work_guard(stream_.get_executor())]() mutable {
      Answer answer = self->server_->answer(request);
      self->server_->keep_body_room(std::move(request.body));
      --self->server_->busy;
      net::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
        self->write_answer(std::move(answer));
      });
    });
  }

  // A request refused by its framing: the answer ends the connection, since what follows it
  // on the connection cannot be told apart.
  void refuse(int status, const std::string& error) {
    close_after_ = true;
    keep_alive_ = false;
    version_ = 11;
    head_ = false;
    write_answer(server_->own_answer(error_answer(status, error)));
  }

  void write_answer(Answer answer) {
    if (phase_ == Phase::kClosed) return;
    phase_ = Phase::kWriting;
    status_ = answer.status;
    const bool keep = keep_alive_ && !close_after_ && !server_->stopping;
    http::response<http::string_body> response{static_cast<http::status>(answer.status), version_};
    for (auto& [name, value] : answer.headers) response.set(name, value);
    response.set("X-Request-Id", id_);
    response.keep_alive(keep);
    keep_ = keep;
    if (answer.more && !head_) {
      more_ = std::make_shared<std::function<bool(std::string&)>>(std::move(answer.more));
      {
        std::lock_guard lock(made_mutex_);
        made_last_ = made_failed_ = false;
      }
      response.chunked(true);
      ahead_ = answer.body.size();
      making_ = false;
      if (!answer.body.empty()) waiting_.push_back(std::move(answer.body));
      head_text_ = header_text(response);
      make_piece();
      buffers_.assign(1, net::buffer(head_text_));
      if (write_at_once(buffers_)) return send_piece();
      writing_ = true;
      write_buffers(buffers_, [self = this->shared_from_this()] {
        self->writing_ = false;
        self->send_piece();
      });
      return;
    }
    const std::size_t length = answer.body.size();
    response.body() = head_ ? std::string() : std::move(answer.body);
    response.content_length(length);
    response_.emplace(std::move(response));
    tcp().expires_after(limits().write);
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this()](error_code ec, std::size_t n) {
                        self->bytes_ += n;
                        self->response_.reset();
                        self->answered(ec);
                      });
  }

  static std::string header_text(const http::response<http::string_body>& response) {
    std::ostringstream text;
    text << response.base();
    return text.str();
  }

  template <class Then>
  void write_bytes(const std::string& text, Then then) {
    write_buffers(net::buffer(text), then);
  }

  template <class Buffers, class Then>
  void write_buffers(const Buffers& buffers, Then then) {
    tcp().expires_after(limits().write);
    net::async_write(stream_, buffers, in_large_steps,
                     [self = this->shared_from_this(), then](error_code ec, std::size_t n) {
                       self->bytes_ += n;
                       if (self->phase_ == Phase::kClosed) return;
                       if (ec) return self->answered(ec);
                       then();
                     });
  }

  // On a plain connection, as much of `buffers` as the kernel takes now is written at once and
  // taken off their front: a large answer's pieces then go out one after another without a
  // turn through the network threads for each. True when all of them went.
  bool write_at_once(std::vector<net::const_buffer>& buffers) {
    if constexpr (kTls<Stream>) {
      return false;
    } else {
      tcp::socket& socket = tcp().socket();
      error_code ec;
      socket.non_blocking(true, ec);
      while (!ec && !buffers.empty()) {
        std::size_t sent = socket.write_some(buffers, ec);
        bytes_ += sent;
        std::size_t whole = 0;
        while (whole < buffers.size() && sent >= buffers[whole].size())
          sent -= buffers[whole++].size();
        buffers.erase(buffers.begin(), buffers.begin() + static_cast<std::ptrdiff_t>(whole));
        if (!buffers.empty()) buffers.front() += sent;
      }
      // What is left, or a failure, goes through the stream's own write and its deadline.
      return buffers.empty();
    }
  }

  // The pieces in hand are sent as chunks, in one write, while the next are made on a worker,
  // so a large answer is never built whole, the network threads never wait for it, and the
  // connection is not idle between its pieces.
  void send_piece() {
    while (!writing_ && !waiting_.empty()) {
      // Each piece as it is, between its chunk's size line and the line end after it.
      sending_.swap(waiting_);
      waiting_.clear();
      for (const std::string& piece : sending_) ahead_ -= piece.size();
      sizes_.clear();
      buffers_.clear();
      for (const std::string& piece : sending_) {
        char size[24];
        sizes_.emplace_back(size, std::snprintf(size, sizeof size, "%zx\r\n", piece.size()));
      }
      for (std::size_t i = 0; i < sending_.size(); ++i) {
        buffers_.push_back(net::buffer(sizes_[i]));
        buffers_.push_back(net::buffer(sending_[i]));
        buffers_.push_back(net::buffer(kChunkEnd.data(), kChunkEnd.size()));
      }
      make_piece();  // before the write, which may take the whole of its time at once
      if (write_at_once(buffers_)) {
        spend_sent();
        continue;
      }
      writing_ = true;
      write_buffers(buffers_, [self = this->shared_from_this()] {
        self->writing_ = false;
        self->spend_sent();
        self->send_piece();
      });
    }
    if (writing_) return;
    if (more_) return make_piece();  // the pieces being made are sent as they come
    chunk_ = "0\r\n\r\n";
    buffers_.assign(1, net::buffer(chunk_));
    if (write_at_once(buffers_)) return answered({});
    write_buffers(buffers_, [self = this->shared_from_this()] { self->answered({}); });
  }

  // The answer's next pieces made on a worker, one after another as the pricing gives them,
  // until the pieces made ahead of the write reach their bound; each is kept until the pieces
  // before it are sent. One worker makes them at a time, so that they come in order; one that
  // stops at the bound looks again once it has said so, since the pieces ahead may have gone
  // meanwhile, unseen by the connection that found it still making them.
  void make_piece() {
    if (!more_ || ahead_ >= kPiecesAheadBytes || making_.exchange(true)) return;
    ++server_->busy;
    net::post(server_->workers, [self = this->shared_from_this(), more = more_,
                                 guard = net::make_work_guard(stream_.get_executor())] {
      bool ended = false;
      do {
        while (!ended && self->ahead_ < kPiecesAheadBytes) {
          std::string piece = self->spent_piece();
          bool rest = false;
          bool failed = false;
          try {
            rest = (*more)(piece);
          } catch (const std::exception& e) {
            failed = true;
            self->server_->log.write("quorvelin serve: " + printable(self->method_) + " " +
                                     printable(self->path_) + " failed: " + e.what() + "\n");
          }
          self->ahead_ += piece.size();
          self->hand_over(std::move(piece), !rest, failed);
          ended = !rest || failed;
        }
        // After the last piece nothing more is asked of the answer, by this worker or another.
        if (ended) break;
        self->making_ = false;
      } while (self->ahead_ < kPiecesAheadBytes && !self->making_.exchange(true));
      --self->server_->busy;
    });
  }

  // A piece made, for the connection to send. Pieces made while the connection has yet to take
  // those before them go along with them, so that it sends them in one write.
  void hand_over(std::string piece, bool last, bool failed) {
    {
      std::lock_guard lock(made_mutex_);
      if (!piece.empty()) made_.push_back(std::move(piece));
      made_last_ = made_last_ || last;
      made_failed_ = made_failed_ || failed;
      if (made_posted_) return;
      made_posted_ = true;
    }
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->take_made(); });
  }

  void take_made() {
    bool last = false;
    bool failed = false;
    {
      std::lock_guard lock(made_mutex_);
      made_posted_ = false;
      for (std::string& piece : made_) waiting_.push_back(std::move(piece));
      made_.clear();
      last = made_last_;
      failed = made_failed_;
    }
    if (phase_ == Phase::kClosed) return;
    if (failed) return answered(net::error::operation_aborted);
    if (last) more_ = nullptr;
    send_piece();
    make_piece();
  }

  // Pieces sent keep their room for the pieces to come, a few of them: the answer's next
  // blocks are written into it rather than into fresh pages.
  void spend_sent() {
    std::lock_guard lock(spent_mutex_);
    for (std::string& piece : sending_)
      if (spent_.size() < kSpentPieces) spent_.push_back(std::move(piece));
    sending_.clear();
  }

  std::string spent_piece() {
    std::lock_guard lock(spent_mutex_);
    if (spent_.empty()) return {};
    std::string piece = std::move(spent_.back());
    spent_.pop_back();
    return piece;
  }

  void answered(error_code ec) {
    if (phase_ == Phase::kClosed) return;
    log_answer(bool(ec));
    more_ = nullptr;
    if (ec) return close();
    if (!keep_) return closing();
    wait_request();
  }

  void log_answer(bool cut) {
    AccessEntry entry;
    entry.client = client_;
    entry.method = method_;
    entry.path = path_;
    entry.status = status_;
    entry.cut = cut;
    entry.bytes = bytes_;
    entry.micros =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_).count();
    entry.id = id_;
    server_->log.write(access_log_line(std::chrono::system_clock::now(), entry));
  }

  // Ends the connection once the answer is out: the caller's further bytes are read and
  // dropped for a moment, so that the answer is not lost to a reset.
  void closing() {
    phase_ = Phase::kClosed;
    tcp().expires_after(kClosingTime);
    if constexpr (kTls<Stream>) {
      stream_.async_shutdown([self = this->shared_from_this()](error_code) { self->close(); });
    } else {
      error_code ignored;
      tcp().socket().shutdown(tcp::socket::shutdown_send, ignored);
      drain();
    }
  }

  void drain() {
    tcp().async_read_some(net::buffer(scratch_),
                          [self = this->shared_from_this()](error_code ec, std::size_t) {
                            if (ec) return self->close();
                            self->drain();
                          });
  }

  void close() {
    phase_ = Phase::kClosed;
    if (arriving_) arriving_->cut_off();  // its reader stops waiting for it
    tcp().close();
  }

  std::shared_ptr<HttpServer::State> server_;
  Stream stream_;
  std::string client_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  std::shared_ptr<ArrivingBody> arriving_;  // a body handed over while it arrives
  bool body_whole_ = false;
  std::optional<Answer> arrived_answer_;  // the worker's answer, while the body still arrives
  // The rest of a streamed answer; held too by the worker making its next piece.
  std::shared_ptr<std::function<bool(std::string&)>> more_;
  std::atomic<bool> making_{false};    // a worker is making the next pieces
  bool writing_ = false;               // pieces are being sent
  std::vector<std::string> waiting_;   // made, to be sent next
  std::atomic<std::size_t> ahead_{0};  // bytes of the pieces made and not yet being sent
  std::vector<std::string> sending_;   // being sent, with their chunks' size lines
  std::vector<std::string> sizes_;
  std::vector<net::const_buffer> buffers_;
  std::mutex made_mutex_;  // guards the pieces made and not yet taken by the connection
  std::vector<std::string> made_;
  bool made_last_ = false;    // the last of them ends the answer
  bool made_failed_ = false;  // the answer failed while being made
  bool made_posted_ = false;  // the connection is to take them
  std::mutex spent_mutex_;    // the worker making pieces takes back the room of those sent
  std::vector<std::string> spent_;
  std::string head_text_;
  std::string chunk_;
  std::array<char, 4096> scratch_{};
  Phase phase_ = Phase::kIdle;
  Clock::time_point started_;
  std::string method_;
  std::string path_;
  std::string id_;
  int status_ = 0;
  std::size_t bytes_ = 0;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool keep_ = true;
  bool close_after_ = false;
  bool head_ = false;
};

}  // namespace

void HttpServer::State::accept() {
  if (stopping) return;
  {
    std::lock_guard lock(mutex);
    if (connections.size() >= limits.connections) {
      accept_paused = true;  // callers wait in the backlog until a connection ends
      return;
    }
  }
  // Connections are spread over the network threads in turn.
  const std::size_t turn = next_io++ % (more_io.size() + 1);
  net::io_context& context = turn == 0 ? io : *more_io[turn - 1];
  acceptor.async_accept(context, [self = shared_from_this()](error_code ec, tcp::socket socket) {
    if (self->stopping || ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of files or memory for a moment: try again shortly.
      self->accept_timer.expires_after(kAcceptPause);
      self->accept_timer.async_wait([self](error_code e) {
        if (!e) self->accept();
      });
      return;
    }
    self->start_session(std::move(socket));
    self->accept();
  });
}

void HttpServer::State::start_session(tcp::socket socket) {
  error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::string client = address_of(socket);
  if (tls) {
    using TlsStream = beast::ssl_stream<beast::tcp_stream>;
    auto session = std::make_shared<Session<TlsStream>>(
        shared_from_this(), TlsStream(std::move(socket), *tls), std::move(client));
    remember(session);
    session->start();
  } else {
    auto session = std::make_shared<Session<beast::tcp_stream>>(
        shared_from_this(), beast::tcp_stream(std::move(socket)), std::move(client));
    remember(session);
    session->start();
  }
}

void HttpServer::State::remember(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex);
  connections.emplace(connection.get(), connection);
}

void HttpServer::State::forget(Connection* connection) {
  std::lock_guard lock(mutex);
  connections.erase(connection);
  if (stopping) {
    if (connections.empty())
      net::post(acceptor.get_executor(), [self = shared_from_this()] {
        self->grace_timer.cancel();
        self->kept.clear();
      });
  } else if (accept_paused && connections.size() < limits.connections) {
    accept_paused = false;
    net::post(acceptor.get_executor(), [self = shared_from_this()] { self->accept(); });
  }
}

void HttpServer::State::begin_stop() {
  if (stopping.exchange(true)) return;
  error_code ignored;
  acceptor.close(ignored);
  accept_timer.cancel();
  room_timer.cancel();
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(mutex);
    for (auto& [raw, weak] : connections)
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  if (open.empty()) return kept.clear();
  for (const auto& connection : open) connection->stop_if_idle();
  grace_timer.expires_after(limits.grace);
  grace_timer.async_wait([self = shared_from_this()](error_code ec) {
    if (!ec) self->cut_all();
  });
}

void HttpServer::State::cut_all() {
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(mutex);
    for (auto& [raw, weak] : connections)
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  // Requests still being handled hold the network threads' work: once every connection has
  // been cut (and logged as cut), they are let go.
  auto left = std::make_shared<std::atomic<std::size_t>>(open.size());
  const auto done = [self = shared_from_this(), left] {
    if (--*left == 0) net::post(self->acceptor.get_executor(), [self] { self->stop_threads(); });
  };
  if (open.empty()) return stop_threads();
  for (const auto& connection : open) connection->cut(done);
}

// On the acceptor's strand, at the end of the grace.
void HttpServer::State::stop_threads() {
  kept.clear();
  io.stop();
  for (const auto& context : more_io) context->stop();
}

HttpServer::HttpServer(const ServerLimits& limits, RequestHandler handler, LogQueue& log)
    : state_(std::make_shared<State>(limits, std::move(handler), log)) {}

HttpServer::~HttpServer() {
  if (!workers_busy()) state_->workers.join();
}

void HttpServer::check_headers(HeaderCheck check) {
  state_->header_check = std::move(check);
}

void HttpServer::add_headers(AnswerHeaders headers) {
  state_->answer_headers = std::move(headers);
}

bool HttpServer::use_tls(const std::string& certificate, const std::string& key, std::string& why) {
  net::ssl::context context(net::ssl::context::tls_server);
  context.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                      net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                      net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
  error_code ec;
  context.use_certificate_chain_file(certificate, ec);
  if (ec) {
    why = "cannot use the certificate " + certificate + ": " + ec.message();
    return false;
  }
  // The key is a secret: read only from a file that is its owner's alone.
  std::string pem;
  if (!read_private_file(key, pem, why)) return false;
  context.use_private_key(net::buffer(pem), net::ssl::context::pem, ec);
  if (ec) {
    why = "cannot use the key " + key + ": " + ec.message();
    return false;
  }
  if (SSL_CTX_check_private_key(context.native_handle()) != 1) {
    why = "the key " + key + " does not belong to the certificate " + certificate;
    return false;
  }
  state_->tls.emplace(std::move(context));
  return true;
}

int HttpServer::listen(const ListenAddress& address, std::string& why) {
  error_code ec;
  tcp::resolver resolver(state_->io);
  const auto found = resolver.resolve(address.host, std::to_string(address.port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) {
    why = "cannot find the address " + address.host + ": " + ec.message();
    return -1;
  }
  const tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // The address may be taken again at once after a stop (connections of the old process in
  // TIME_WAIT), but never shared with a process listening on it: the port is not reused.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(state_->limits.backlog, ec);
  if (ec) {
    why = ec.message();
    acceptor.close(ec);
    return -1;
  }
  return acceptor.local_endpoint().port();
}

void HttpServer::run() {
  net::post(state_->acceptor.get_executor(), [state = state_] { state->accept(); });
  // Every network thread runs its context, the acceptor's on this one, until the stop.
  const auto run_all = [&](auto run) {
    std::vector<std::thread> threads;
    for (const auto& context : state_->more_io)
      threads.emplace_back([&run, context = context.get()] { run(*context); });
    run(state_->io);
    for (std::thread& thread : threads) thread.join();
  };
  run_all([](net::io_context& context) { context.run(); });
  if (state_->stopping) {
    // After a cut: the closed connections' last handlers end them, so nothing is left holding
    // the server; a request still on a worker keeps it only until the process exits.
    run_all([](net::io_context& context) {
      context.restart();
      context.run_for(std::chrono::milliseconds(500));
    });
  }
}

void HttpServer::stop() {
  net::post(state_->acceptor.get_executor(), [state = state_] { state->begin_stop(); });
}

bool HttpServer::workers_busy() const {
  return state_->busy > 0;
}

}  // namespace quorvelin
