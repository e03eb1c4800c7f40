// A minimal server on the network library the service uses, answering every request with the
// same body, 3 KB unless told: the ceiling the service's own request rate is measured against,
// and, with the size of a large answer, the floor of its transfer to the same client.
//   fixed_answer_server [THREADS [BYTES]]   (prints "listening on http://127.0.0.1:PORT")

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLastChunk = "0\r\n\r\n";
// Reads and writes in steps as large as the system takes, not the library's default of 64 KB.
std::size_t large_steps(beast::error_code ec, std::size_t) {
  return ec ? 0 : std::size_t{1} << 30;
}
constexpr std::size_t kPieceBytes = 282 << 10;  // about a block of the service's JSON answer

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<const std::string> body)
      : stream_(std::move(socket)), body_(std::move(body)) {}

  void read() {
    if (body_->size() <= kPieceBytes) return read_whole();
    // The header first, so that a caller waiting to be told to send a large body is told.
    parser_.emplace();
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (!ec) self->read_body();
                            });
  }

 private:
  // The ceiling of the request rate: each request read whole and answered with a copy of the
  // body, as a plain server does.
  void read_whole() {
    request_ = {};
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (!ec) self->answer_whole();
                     });
  }

  void answer_whole() {
    whole_ = http::response<http::string_body>(http::status::ok, request_.version());
    whole_.set(http::field::content_type, "text/plain");
    whole_.body() = *body_;
    whole_.keep_alive(request_.keep_alive());
    whole_.prepare_payload();
    http::async_write(stream_, whole_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (!ec && self->whole_.keep_alive()) self->read();
                      });
  }

  void read_body() {
    if (!beast::iequals(parser_->get()[http::field::expect], "100-continue")) return read_rest();
    net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (!ec) self->read_rest();
                     });
  }

  // A large body of known length is read as the service reads one: straight into room of its
  // size, in reads as large as the system gives, its bytes read with the header first.
  void read_rest() {
    const auto length = parser_->content_length();
    if (!length || *length <= kPieceBytes) {
      return http::async_read(stream_, buffer_, *parser_,
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (!ec) self->answer();
                              });
    }
    const std::size_t have = std::min<std::size_t>(buffer_.size(), *length);
    buffer_.consume(have);
    body_in_.resize(*length - have);
    net::async_read(stream_, net::buffer(body_in_), large_steps,
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      if (!ec) self->answer();
                    });
  }

  // A large body as the service sends its large answers: in chunks of the size of its pieces,
  // each write taking as many as the system will, but with nothing to make between them.
  void answer() {
    const auto& request = parser_->get();
    response_ = http::response<http::span_body<const char>>(http::status::ok, request.version());
    response_.set(http::field::content_type, "text/plain");
    response_.keep_alive(request.keep_alive());
    response_.chunked(true);
    std::ostringstream head;
    head << response_.base();
    head_ = head.str();
    sizes_.clear();
    for (std::size_t at = 0; at < body_->size(); at += kPieceBytes) {
      char size[24];
      sizes_.emplace_back(size, std::snprintf(size, sizeof size, "%zx\r\n",
                                              std::min(kPieceBytes, body_->size() - at)));
    }
    buffers_.assign(1, net::buffer(head_));
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      const std::size_t at = i * kPieceBytes;
      buffers_.push_back(net::buffer(sizes_[i]));
      buffers_.push_back(
          net::buffer(body_->data() + at, std::min(kPieceBytes, body_->size() - at)));
      buffers_.push_back(net::buffer(kLineEnd.data(), kLineEnd.size()));
    }
    buffers_.push_back(net::buffer(kLastChunk.data(), kLastChunk.size()));
    net::async_write(stream_, buffers_, large_steps,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (!ec && self->response_.keep_alive()) self->read();
                     });
  }

  beast::tcp_stream stream_;
  std::shared_ptr<const std::string> body_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::request<http::string_body> request_;
  http::response<http::string_body> whole_;
  http::response<http::span_body<const char>> response_;
  std::vector<char> body_in_;
  std::string head_;
  std::vector<std::string> sizes_;
  std::vector<net::const_buffer> buffers_;
};

void accept(tcp::acceptor& acceptor, net::io_context& io,
            const std::shared_ptr<const std::string>& body) {
  acceptor.async_accept(net::make_strand(io), [&](beast::error_code ec, tcp::socket socket) {
    if (!ec) {
      socket.set_option(tcp::no_delay(true));
      std::make_shared<Session>(std::move(socket), body)->read();
    }
    accept(acceptor, io, body);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads =
      argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  const auto body = std::make_shared<const std::string>(
      argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3072, 'x');
  net::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  std::cerr << "listening on http://127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
  accept(acceptor, io, body);
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back([&] { io.run(); });
  io.run();
  for (std::thread& t : pool) t.join();
}
