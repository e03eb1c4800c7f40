// The service under hostile and careless callers: framing HTTP/1.1 forbids, pipelining, slow
// and idle connections, more connections than its cap, a stop under way, a taken address and a
// log nobody reads. Every caller is on loopback; the deadlines are set short so that no test
// waits long.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "serve/http_client.hpp"
#include "serve/server_process.hpp"

namespace quorvelin {
namespace {

using testing::HttpAnswer;
using testing::HttpClient;
using testing::HttpConnection;
using testing::ServerProcess;

// Runs `quorvelin serve` as a child process and talks to it over plain sockets, so that tests can
// send requests that are malformed, unfinished or joined in one write. The ServeTransport tests
// share one server, while each ServeLimits test starts its own, because it needs other settings or
// ends the process. Where a test depends on the server's inner state, it first waits for a sign of
// it, such as an answer read. This map is the base environment for most servers here; its empty
// values unset those settings in the child.
const std::map<std::string, std::string> kShortDeadlines = {{"QUORVELIN_IDLE_TIMEOUT", "2"},
                                                            {"QUORVELIN_HEADER_TIMEOUT", "2"},
                                                            {"QUORVELIN_BODY_TIMEOUT", "2"},
                                                            {"QUORVELIN_MODULES", ""},
                                                            {"CBSAXFILE", ""},
                                                            {"HRGFILE", ""},
                                                            {"REVFILE", ""}};

const std::string kClaim = R"({"hha_tob":"329","hha_cbsa":"10180"})";

// `extra` must be whole header lines, each with its own CRLF, because the CRLF added after it is
// the blank line that ends the header section.
std::string get(const std::string& path, const std::string& extra = {}) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// The length is taken from kClaim, 36 bytes, so another request can follow directly in the same
// write.
std::string post_claim(const std::string& extra = {}) {
  return "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         extra + "Content-Length: " + std::to_string(kClaim.size()) + "\r\n\r\n" + kClaim;
}

// Whether the process may hold `files` open at once.
bool files_allowed(rlim_t files) {
  // The hard limit is what counts, since a process may raise its soft limit that far without
  // privileges.
  rlimit limit{};
  return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
         (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= files);
}

void raise_files_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // Applies to this process and to children started later; a server already running is not changed
  // by it.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Holds one server for the whole suite, started before its first test and deleted after its last,
// which stops the child. Tests must therefore leave it running and able to answer. The port stays
// -1 when the server did not announce that it listens, and the assertion in SetUp then keeps the
// test body from running and shows the log.
class ServeTransport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::map<std::string, std::string> env = kShortDeadlines;
    server_ = new ServerProcess({"--allow-host", "Claims.Example"}, env);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_GT(server_->port(), 0) << server_->log(); }
  static ServerProcess* server_;
};
ServerProcess* ServeTransport::server_ = nullptr;

TEST_F(ServeTransport, FramingAndMethodsAreAnsweredWithTheirOwnStatus) {
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* allow;  // the Allow header expected, when not empty
    bool closes;        // what follows cannot be trusted: the connection ends
  };
  // Left without its blank line, so that each row can add its own framing headers and then end the
  // section.
  const std::string head =
      "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
      "application/json\r\n";
  // The body above the limit must be refused on its announced length alone, as just two bytes of
  // it are sent. The --allow-host row uses another case than the "Claims.Example" given at the
  // start, and a port, so neither may matter.
  const std::vector<Case> cases = {
      {"two different lengths", head + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400, "",
       true},
      {"a length and chunks", head + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}",
       400, "", true},
      {"a coding other than chunked", head + "Transfer-Encoding: gzip\r\n\r\n{}", 400, "", true},
      {"POST without a length", head + "\r\n", 411, "", true},
      {"a body above the limit", head + "Content-Length: 99999999999\r\n\r\n{}", 413, "", true},
      {"a header section too large",
       get("/healthz", "X-Filler: " + std::string(20000, 'a') + "\r\n"), 431, "", true},
      {"HTTP/1.1 without Host", "GET /healthz HTTP/1.1\r\n\r\n", 400, "", true},
      {"TRACE", "TRACE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "GET, HEAD, OPTIONS", false},
      {"CONNECT", "CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405,
       "GET, HEAD, POST, OPTIONS", false},
      {"an unknown method", "BREW /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 501, "", false},
      {"a Host of another site", "GET /healthz HTTP/1.1\r\nHost: evil.example\r\n\r\n", 421, "",
       false},
      {"a Host that only starts as loopback",
       "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1.evil.example\r\n\r\n", 421, "", false},
      {"localhost, any port", "GET /healthz HTTP/1.1\r\nHost: LocalHost:1\r\n\r\n", 200, "", false},
      {"the IPv6 loopback", "GET /healthz HTTP/1.1\r\nHost: [::1]:8017\r\n\r\n", 200, "", false},
      {"another loopback address", "GET /healthz HTTP/1.1\r\nHost: 127.0.0.2\r\n\r\n", 200, "",
       false},
      {"a name given with --allow-host",
       "GET /healthz HTTP/1.1\r\nHost: claims.example:443\r\n\r\n", 200, "", false},
      {"chunks", head + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 200, "", false},
  };
  for (const Case& c : cases) {
    // A new connection for each row, because some rows end theirs.
    HttpConnection connection(server_->port());
    ASSERT_TRUE(connection.send(c.request)) << c.what;
    const std::optional<HttpAnswer> answer = connection.read_answer();
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    EXPECT_EQ(answer->get_header_value("Allow"), c.allow) << c.what;
    // Refused by the transport or by a route, every answer names the tables.
    EXPECT_TRUE(answer->get_header_value("X-Quorvelin-Tables").starts_with("sha256=")) << c.what;
    if (c.status != 200) {
      // With exceptions turned off, a body that is not JSON parses to a discarded value, for which
      // contains() is false; the row then fails instead of throwing.
      EXPECT_TRUE(nlohmann::json::parse(answer->body, nullptr, false).contains("error"))
          << c.what << ": " << answer->body;
    }
    if (c.closes) {
      EXPECT_EQ(answer->get_header_value("Connection"), "close") << c.what;
      EXPECT_TRUE(connection.closed_within(10)) << c.what;
    } else {
      // A second request on the same connection shows that the server found the end of the first
      // one; leftover bytes would spoil this answer.
      ASSERT_TRUE(connection.send(get("/healthz"))) << c.what;
      const auto next = connection.read_answer();
      ASSERT_TRUE(next) << c.what;
      EXPECT_EQ(next->status, 200) << c.what;
    }
  }
}

TEST_F(ServeTransport, PipelinedRequestsAreAllAnsweredInOrder) {
  HttpConnection connection(server_->port());
  ASSERT_TRUE(connection.send(
      get("/healthz", "X-Request-Id: p1\r\n") + post_claim("X-Request-Id: p2\r\n") +
      get("/v1/return-codes", "X-Request-Id: p3\r\n") + get("/nothing", "X-Request-Id: p4\r\n")));
  const std::pair<const char*, int> expected[] = {
      {"p1", 200}, {"p2", 200}, {"p3", 200}, {"p4", 404}};
  for (const auto& [id, status] : expected) {
    const auto answer = connection.read_answer();
    ASSERT_TRUE(answer) << id;
    // The ids prove the order, which the statuses could not, as three of the four are 200.
    EXPECT_EQ(answer->get_header_value("X-Request-Id"), id);
    EXPECT_EQ(answer->status, status) << id << ": " << answer->body;
  }
}

// Callers that trickle a byte at a time never finish their header or body: each is cut at its
// whole-request deadline however often it sends, idle connections at theirs, and meanwhile
// every other caller is answered, large bodies too.
TEST_F(ServeTransport, SlowAndIdleCallersAreCutWhileOthersAreServed) {
  // The connections form three groups by index: 0 to 99 never finish their header, 100 to 199
  // never finish their body, 200 to 299 have had one answer and stay silent.
  constexpr int kEach = 100;
  // 4 * 100 + 64 is 464 files: the 300 connections opened here and a margin for the rest.
  if (!files_allowed(4 * kEach + 64))
    GTEST_SKIP() << "needs " << 4 * kEach + 64 << " open files, more than the hard limit";
  raise_files_limit();
  std::vector<std::unique_ptr<HttpConnection>> slow;
  for (int i = 0; i < 3 * kEach; ++i) {
    slow.push_back(std::make_unique<HttpConnection>(server_->port()));
    ASSERT_TRUE(slow.back()->open());
  }
  for (int i = 0; i < kEach; ++i) {
    ASSERT_TRUE(slow[i]->send("POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // Half the slow bodies are large ones, which are read as they arrive.
    ASSERT_TRUE(slow[kEach + i]->send(
        "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::string(i % 2 == 0 ? "100000" : "1000000") + "\r\n\r\n[{}"));
    ASSERT_TRUE(slow[2 * kEach + i]->send(get("/healthz")));
    ASSERT_TRUE(slow[2 * kEach + i]->read_answer());  // then kept alive and silent
  }
  // Grows to at least 512 KiB: with 36 bytes a claim and a comma between, that takes 14170 claims.
  std::string large = "[" + kClaim;
  while (large.size() < (std::size_t{1} << 19)) large += "," + kClaim;
  large += "]";
  bool large_priced = false;
  const auto start = std::chrono::steady_clock::now();
  std::vector<bool> cut(slow.size(), false);
  HttpClient other("127.0.0.1", server_->port());
  std::size_t left = slow.size();
  // The 20 seconds are just an upper bound, far above the 2-second deadlines; the loop ends as
  // soon as every connection is cut.
  while (left > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    for (std::size_t i = 0; i < slow.size(); ++i) {
      if (cut[i]) continue;
      char byte = 0;
      // Peeks without waiting: 0 means the server has closed, EAGAIN that the connection is open
      // with nothing to read. A last answer left unread keeps the result at 1, and then the
      // failing send below is what shows the cut.
      const ssize_t n = ::recv(slow[i]->fd(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
      const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
      // The first two groups get one more byte in each round; a space is harmless within the JSON
      // body. The idle group is sent nothing, or it would no longer be idle. MSG_NOSIGNAL makes a
      // send to a closed connection fail instead of killing the test with SIGPIPE.
      if (ended || (i < 2 * static_cast<std::size_t>(kEach) &&
                    ::send(slow[i]->fd(), i < kEach ? "X" : " ", 1, MSG_NOSIGNAL) != 1)) {
        cut[i] = true;
        --left;
      }
    }
    const auto answer = other.Get("/healthz");
    ASSERT_TRUE(answer) << "a normal caller was not answered";
    EXPECT_EQ(answer->status, 200);
    if (!large_priced) {
      // A large body of a normal caller is priced while slow large bodies are coming.
      const auto priced = other.Post("/v1/price", large, "application/json");
      ASSERT_TRUE(priced) << "a large body was not answered";
      EXPECT_EQ(priced->status, 200) << priced->body.substr(0, 200);
      large_priced = true;
    }
    // Each slow caller sends at most about ten bytes within its 2 seconds, so a deadline that
    // began anew with each byte would never cut it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(left, 0u) << "slow or idle connections were held";
  // A caller cut for its slowness is logged as too slow.
  EXPECT_NE(server_->log().find("POST /v1/price 408 "), std::string::npos);
}

TEST(ServeLimits, ConnectionsPastTheCapWaitUntilOneEnds) {
  std::map<std::string, std::string> env = kShortDeadlines;
  env["QUORVELIN_MAX_CONNECTIONS"] = "2";
  // Longer than the test runs, so that neither held connection times out and frees a place for the
  // waiting one too early.
  env["QUORVELIN_IDLE_TIMEOUT"] = "60";
  ServerProcess server({}, env);
  ASSERT_GT(server.port(), 0) << server.log();
  auto first = std::make_unique<HttpConnection>(server.port());
  HttpConnection second(server.port());
  // Reading an answer on both proves that the server has accepted them and that the two places are
  // taken.
  for (HttpConnection* c : {first.get(), &second}) {
    ASSERT_TRUE(c->send(get("/healthz")));
    ASSERT_TRUE(c->read_answer());
  }
  HttpConnection waiting(server.port());
  ASSERT_TRUE(waiting.open()) << "the backlog takes the caller in";
  ASSERT_TRUE(waiting.send(get("/healthz")));
  EXPECT_FALSE(waiting.read_answer(1)) << "answered past the cap";
  // Closing the first connection frees a place; the request sent earlier is then answered without
  // being sent again.
  first.reset();
  const auto answer = waiting.read_answer();
  ASSERT_TRUE(answer) << "not answered once a connection ended";
  EXPECT_EQ(answer->status, 200);
}

// The claims in flight are bounded across connections: while one caller's large answer is still
// being sent (here it reads none of it), another body finds no room and is told to come back
// with 503 and Retry-After; once the first caller has gone, its claims are given back.
TEST(ServeLimits, ClaimsInFlightPastTheBoundAreRefusedUntilTheyAreGivenBack) {
  std::map<std::string, std::string> env = kShortDeadlines;
  env["QUORVELIN_BODY_TIMEOUT"] = "30";
  env["QUORVELIN_MAX_CLAIMS"] = "10000";
  // Equal to the limit for one body, so the 10000 lines below fill the bound exactly and a single
  // further claim would make 10001.
  env["QUORVELIN_MAX_INFLIGHT_CLAIMS"] = "10000";
  ServerProcess server({}, env);
  ASSERT_GT(server.port(), 0) << server.log();
  std::string lines;
  // Three bytes a line, 30000 bytes in all.
  for (int i = 0; i < 10000; ++i) lines += "{}\n";
  // Held by pointer so that the connection can be closed in the middle of the test.
  auto reading_nothing = std::make_unique<HttpConnection>(server.port());
  ASSERT_TRUE(reading_nothing->send(
      "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-ndjson\r\n"
      "Content-Length: " +
      std::to_string(lines.size()) + "\r\n\r\n" + lines));
  // The answer has begun: the body's claims are held while the rest of it waits to be sent.
  std::string head;
  char byte = 0;
  // Read one byte at a time, to stop right at the blank line and leave the whole body of the
  // answer unread.
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd p{reading_nothing->fd(), POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 30000), 0) << "no answer begun";
    ASSERT_EQ(::recv(reading_nothing->fd(), &byte, 1, 0), 1);
    head.push_back(byte);
  }
  ASSERT_EQ(head.compare(0, 12, "HTTP/1.1 200"), 0) << head;

  HttpConnection refused(server.port());
  ASSERT_TRUE(refused.send(post_claim()));
  const std::optional<HttpAnswer> answer = refused.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 503) << answer->body;
  EXPECT_EQ(answer->get_header_value("Retry-After"), "1");
  EXPECT_TRUE(answer->has_header("X-Quorvelin-Tables"));
  EXPECT_NE(answer->body.find("QUORVELIN_MAX_INFLIGHT_CLAIMS"), std::string::npos) << answer->body;

  reading_nothing.reset();
  int status = 0;
  // The server notices the closed connection in its own time, so a new claim is tried up to 100
  // times, 100 ms apart, before the test gives up.
  for (int i = 0; i < 100 && status != 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpConnection later(server.port());
    ASSERT_TRUE(later.send(post_claim()));
    const std::optional<HttpAnswer> next = later.read_answer();
    ASSERT_TRUE(next);
    status = next->status;
  }
  EXPECT_EQ(status, 200) << "the claims of a caller that left were never given back";
}

TEST(ServeLimits, TerminateCutsARequestThatOutlastsTheGraceAndExits) {
  ServerProcess server;
  ASSERT_GT(server.port(), 0) << server.log();
  HttpConnection connection(server.port());
  // Announces 1000 bytes and sends one, so the request is still open when the signal comes.
  ASSERT_TRUE(connection.send(
      "POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 1000\r\nX-Request-Id: never-done\r\n\r\n{"));
  server.wait_for("listening");
  // Gives the server time to read the header; a stop before that would leave no request to be
  // logged as cut.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.signal(SIGTERM);
  // An exit status of 0 shows that the server handled the signal; ended by SIGTERM itself, it
  // would be reported as 128 + 15 = 143.
  EXPECT_EQ(server.wait_exit(30), 0) << server.log();
  EXPECT_TRUE(std::regex_search(server.log(),
                                std::regex(R"( POST /v1/price cut \d+B \d+us id=never-done\n)")))
      << server.log();
}

TEST(ServeLimits, ATakenAddressStopsTheStartWhoeverHoldsIt) {
  ServerProcess first;
  ASSERT_GT(first.port(), 0) << first.log();
  const std::string taken = "127.0.0.1:" + std::to_string(first.port());
  // This server never announces a port, so its constructor returns once the child's standard error
  // closes.
  ServerProcess second({"--listen", taken});
  EXPECT_EQ(second.wait_exit(), 2);
  EXPECT_NE(second.log().find("cannot listen on " + taken + ": Address already in use"),
            std::string::npos)
      << second.log();

  // A holder that would share its port.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  ::setsockopt(holder, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
  // The port is left at 0 for the system to choose; getsockname then fills in the real one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 4), 0);
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string shared = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  ServerProcess third({"--listen", shared});
  EXPECT_EQ(third.wait_exit(), 2);
  EXPECT_NE(third.log().find("cannot listen on " + shared), std::string::npos) << third.log();
  ::close(holder);
}

// Sends `count` requests in pipelined batches and reads every answer.
void many_requests(int port, int count) {
  // A failed ASSERT here returns from this helper only, not from the test that called it.
  HttpConnection connection(port);
  constexpr int kBatch = 100;
  std::string batch;
  for (int i = 0; i < kBatch; ++i) batch += get("/healthz");
  // Goes in whole batches of 100, so a count is rounded up to the next hundred. All answers of a
  // batch are read before the next is sent, which keeps unread answers from piling up and blocking
  // both sides.
  for (int sent = 0; sent < count; sent += kBatch) {
    ASSERT_TRUE(connection.send(batch));
    for (int i = 0; i < kBatch; ++i) {
      const auto answer = connection.read_answer();
      ASSERT_TRUE(answer) << "request " << sent + i << " was not answered";
      ASSERT_EQ(answer->status, 200);
    }
  }
}

TEST(ServeLimits, ALogNobodyReadsNeitherStallsRequestsNorTheStop) {
  // More lines than the queue holds: some are dropped, and the count is told once read again.
  ServerProcess dropping({}, kShortDeadlines, false);
  ASSERT_GT(dropping.port(), 0) << dropping.log();
  many_requests(dropping.port(), 16000);
  // From here a new reader thread drains the log to its end, so the line that counts the losses
  // can arrive.
  dropping.resume_reading();
  EXPECT_TRUE(std::regex_search(dropping.wait_for_text("log lines were dropped", 120),
                                std::regex(R"(: \d+ log lines were dropped while the log)")));

  // The log of this second server is not read again before the stop, so the exit must not wait for
  // its lines to be written.
  ServerProcess stalled({}, kShortDeadlines, false);
  ASSERT_GT(stalled.port(), 0) << stalled.log();
  many_requests(stalled.port(), 2000);
  stalled.signal(SIGTERM);
  // No exit within 30 seconds gives no value at all, which is not equal to 0 and fails as well.
  EXPECT_EQ(stalled.wait_exit(30), 0);
}

}  // namespace
}  // namespace quorvelin
