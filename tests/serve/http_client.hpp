/*
 * Opens a blocking socket to the loopback address, optionally wraps it in TLS, and turns the bytes
 * that come back into parsed answers. HttpConnection sends raw bytes and reads into one buffer
 * that outlives each answer, so bytes received past the end of one answer begin the next. Its
 * public reading calls set a deadline first, and the private helpers below them wait no longer
 * than that for input. HttpClient builds well-formed requests on top of it, keeps one connection
 * between calls and replaces it when a request fails on it.
 */
#pragma once
// Test helper: a plain HTTP/1.1 client over a loopback connection, or over TLS (any
// certificate is taken: the tests make their own), that sends what it is given, however
// malformed, and reads answers one at a time.

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serve/http_exchange.hpp"

namespace quorvelin::testing {

struct HttpAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool chunked = false;

  // The first header of that name wins. A missing header and an empty one both give an empty
  // string; has_header tells them apart.
  std::string get_header_value(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (same(key, name)) return value;
    return {};
  }
  bool has_header(const std::string& name) const {
    for (const auto& header : headers)
      if (same(header.first, name)) return true;
    return false;
  }
  static bool same(const std::string& a, const std::string& b) { return same_name(a, b); }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

class HttpConnection {
 public:
  // Failure throws nothing: a refused connection or a failed handshake leaves fd_ at -1, so
  // callers check open() before they rely on the connection.
  explicit HttpConnection(int port, bool tls = false) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    if (!tls) return;
    context_ = SSL_CTX_new(TLS_client_method());
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) close();
  }
  ~HttpConnection() { close(); }
  // The object owns the socket and the TLS handles, and a copy would release them a second time.
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool send(const std::string& bytes) {
    std::size_t done = 0;
    // One call may take only part of the bytes, so the loop goes on from `done` until all are out.
    while (open() && done < bytes.size()) {
      const long n =
          ssl_ != nullptr
              ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
              : ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      // MSG_NOSIGNAL makes a plain write to a closed peer fail here instead of ending the test
      // program with SIGPIPE.
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return open() && done == bytes.size();
  }

  // One answer (its body by Content-Length, chunks, or up to the close); nothing when the
  // connection ends first or `seconds` pass. `head`: the answer to a HEAD has no body.
  std::optional<HttpAnswer> read_answer(int seconds = 30, bool head = false) {
    // One deadline covers the whole answer, interim answers and every chunk included.
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      HttpAnswer answer;
      std::size_t end = 0;
      if (!fill_until("\r\n\r\n", end)) return std::nullopt;
      const std::string head_text = buffer_.substr(0, end);
      buffer_.erase(0, end + 4);
      // Twelve characters is the length of "HTTP/1.1 200"; the status is the three that start at
      // offset 9.
      if (head_text.size() < 12 || head_text.compare(0, 5, "HTTP/") != 0) return std::nullopt;
      answer.status = std::stoi(head_text.substr(9, 3));
      std::size_t at = head_text.find("\r\n");
      while (at != std::string::npos) {
        const std::size_t next = head_text.find("\r\n", at + 2);
        // On the last header `next` is npos, so the count is huge and substr stops at the end of
        // the text.
        const std::string line = head_text.substr(at + 2, next - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::string value = line.substr(colon + 1);
          // A value of nothing but spaces gives npos here, which erases it all.
          value.erase(0, value.find_first_not_of(' '));
          answer.headers.emplace_back(line.substr(0, colon), value);
        }
        at = next;
      }
      // An interim 100 is dropped and the loop starts over with a fresh answer for the final one.
      if (answer.status == 100) continue;
      if (head || answer.status == 204) return answer;
      if (HttpAnswer::same(answer.get_header_value("Transfer-Encoding"), "chunked")) {
        answer.chunked = true;
        for (;;) {
          std::size_t line_end = 0;
          if (!fill_until("\r\n", line_end)) return std::nullopt;
          // The size is hexadecimal: "1a" means 26 bytes, so fill waits for 28, the chunk and its
          // CR LF, and only 26 go to the body.
          const std::size_t size = std::stoul(buffer_.substr(0, line_end), nullptr, 16);
          buffer_.erase(0, line_end + 2);
          if (!fill(size + 2)) return std::nullopt;
          answer.body.append(buffer_, 0, size);
          buffer_.erase(0, size + 2);
          // Tested after the erase, so that the line end behind the zero chunk is not left at the
          // front of the next answer.
          if (size == 0) return answer;
        }
      }
      if (answer.has_header("Content-Length")) {
        const std::size_t size = std::stoul(answer.get_header_value("Content-Length"));
        if (!fill(size)) return std::nullopt;
        answer.body = buffer_.substr(0, size);
        buffer_.erase(0, size);
        return answer;
      }
      while (read_more()) {
      }
      answer.body = std::move(buffer_);
      // A moved-from string has no specified content, so it is emptied explicitly.
      buffer_.clear();
      return answer;
    }
  }

  // Whether the server closes the connection within `seconds` (what it sends first is read).
  bool closed_within(int seconds) {
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (read_more()) {
    }
    // read_more also stops on an error or when the connection was never open, and both count as
    // closed; only a passed deadline gives false.
    return !timed_out_;
  }

  // May be called repeatedly, as when a failed handshake is followed by the destructor: each
  // handle is reset once released. SSL_set_fd leaves the socket to its caller, hence the separate
  // close.
  void close() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (context_ != nullptr) SSL_CTX_free(context_);
    ssl_ = nullptr;
    context_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // Searches the whole buffer after each read, so a mark split between two reads is still found.
  // On success `at` is where the mark starts.
  bool fill_until(const char* mark, std::size_t& at) {
    while ((at = buffer_.find(mark)) == std::string::npos)
      if (!read_more()) return false;
    return true;
  }
  bool fill(std::size_t size) {
    while (buffer_.size() < size)
      if (!read_more()) return false;
    return true;
  }
  bool read_more() {
    // Cleared on each call, so the flag tells why the latest read failed, not an earlier one.
    timed_out_ = false;
    if (!open()) return false;
    // Bytes that TLS has already decrypted no longer show on the socket; polling for them could
    // wait until the deadline with data at hand.
    if (ssl_ == nullptr || SSL_pending(ssl_) == 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // The time left is tested first because a negative timeout makes poll wait without end.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        timed_out_ = true;
        return false;
      }
    }
    char chunk[65536];
    const long n =
        ssl_ != nullptr ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  // Bytes received but not yet consumed by an answer.
  std::string buffer_;
  std::chrono::steady_clock::time_point deadline_;
  bool timed_out_ = false;
};

// Requests one at a time on a kept-alive connection, made again when the server has closed it.
class HttpClient {
 public:
  HttpClient(std::string host, int port, bool tls = false)
      : host_(std::move(host)), port_(port), tls_(tls) {}

  std::optional<HttpAnswer> send(const std::string& method, const std::string& path,
                                 const std::string& body = {}, const std::string& type = {},
                                 const Headers& headers = {}) {
    std::string request =
        method + " " + path + " HTTP/1.1\r\nHost: " + host_ + ":" + std::to_string(port_) + "\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    if (!type.empty()) request += "Content-Type: " + type + "\r\n";
    // Other methods state their length even for an empty body, as "Content-Length: 0".
    if (method != "GET" && method != "HEAD" && method != "OPTIONS")
      request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    // A failed send or read earns one more try on a new connection, so a request may reach the
    // server twice; a connection that cannot be opened ends the call at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!connection_ || !connection_->open())
        connection_ = std::make_unique<HttpConnection>(port_, tls_);
      if (!connection_->open()) return std::nullopt;
      if (connection_->send(request)) {
        // An answer to HEAD may announce a length whose bytes never come, so the reader must be
        // told not to wait for them.
        auto answer = connection_->read_answer(60, method == "HEAD");
        if (answer) {
          // Dropped now, so that the next request starts on a new connection rather than spending
          // its first attempt on this one.
          if (HttpAnswer::same(answer->get_header_value("Connection"), "close"))
            connection_.reset();
          return answer;
        }
      }
      connection_.reset();  // closed while idle: once more on a new connection
    }
    return std::nullopt;
  }
  std::optional<HttpAnswer> Get(const std::string& path, const Headers& headers = {}) {
    return send("GET", path, {}, {}, headers);
  }
  std::optional<HttpAnswer> Post(const std::string& path, const std::string& body,
                                 const std::string& type, const Headers& headers = {}) {
    return send("POST", path, body, type, headers);
  }
  std::optional<HttpAnswer> Options(const std::string& path) { return send("OPTIONS", path); }

 private:
  std::string host_;
  int port_;
  bool tls_;
  std::unique_ptr<HttpConnection> connection_;
};

}  // namespace quorvelin::testing
