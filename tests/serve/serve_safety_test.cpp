// Who may reach the service: the listen address and the bearer token.

#include <gtest/gtest.h>

#include "serve/bearer_token.hpp"
#include "serve/listen_address.hpp"

namespace quorvelin {
namespace {

TEST(ListenAddress, ReadsHostAndPortAndTellsLoopback) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int port;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1:8017", true, "127.0.0.1", 8017, true},
      {"127.10.0.3:0", true, "127.10.0.3", 0, true},
      {"localhost:80", true, "localhost", 80, true},
      {"[::1]:8017", true, "::1", 8017, true},
      {"0.0.0.0:8017", true, "0.0.0.0", 8017, false},
      {"10.1.2.3:8017", true, "10.1.2.3", 8017, false},
      {"[::]:8017", true, "::", 8017, false},
      {"claims.example:8017", true, "claims.example", 8017, false},
      {"128.0.0.1:1", true, "128.0.0.1", 1, false},
      {"127.0.0.1", false, "", 0, false},
      {":8017", false, "", 0, false},
      {"127.0.0.1:65536", false, "", 0, false},
      {"127.0.0.1:-1", false, "", 0, false},
      {"127.0.0.1:80x", false, "", 0, false},
      {"::1:8017", false, "", 0, false},
      {"[]:8017", false, "", 0, false},
  };
  for (const Case& c : cases) {
    const auto address = parse_listen_address(c.text);
    ASSERT_EQ(address.has_value(), c.valid) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(is_loopback(*address), c.loopback) << c.text;
  }
}

TEST(BearerToken, MatchesOnlyTheWholeTokenAfterTheScheme) {
  const std::string token = "abc123";
  struct Case {
    const char* header;
    bool matches;
  };
  const Case cases[] = {
      {"Bearer abc123", true},   {"bearer abc123", true},  {"Bearer abc12", false},
      {"Bearer abc1234", false}, {"Bearer abc124", false}, {"Bearer  abc123", false},
      {"Basic abc123", false},   {"abc123", false},        {"", false},
      {"Bearer ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(bearer_matches(c.header, token), c.matches) << c.header;
}

}  // namespace
}  // namespace quorvelin
