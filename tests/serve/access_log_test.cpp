// The service's access log line and the request id it carries.

#include "serve/access_log.hpp"

#include <gtest/gtest.h>

#include "serve/http_exchange.hpp"

namespace quorvelin {
namespace {

TEST(AccessLog, WritesEveryFieldWithUnprintableBytesEscaped) {
  // Microseconds since the epoch: the last six digits, 123456, are the fraction printed after the
  // seconds.
  const auto when =
      std::chrono::system_clock::time_point(std::chrono::microseconds(1'798'000'000'123'456LL));
  // The path tries to start a second log line. Line ends, blanks, the backslash and unprintable
  // bytes are written as \x and two hex digits, so one request stays one line with its fields
  // parted by blanks.
  AccessEntry entry{"127.0.0.1:40312",
                    "GET",
                    "/a\r\n2026 GET /forged 200\x7f\\\xff",
                    200,
                    false,
                    2817,
                    153,
                    "id-1"};
  EXPECT_EQ(
      access_log_line(when, entry),
      "2026-12-23T04:26:40.123456Z 127.0.0.1:40312 GET "
      "/a\\x0d\\x0a2026\\x20GET\\x20/forged\\x20200\\x7f\\x5c\\xff 200 2817B 153us id=id-1\n");
  // A cut response prints "cut" where the status stood, and empty fields print "-" to keep the
  // number of columns.
  entry.cut = true;
  entry.method = "";
  entry.path = "";
  entry.id = "";
  EXPECT_EQ(access_log_line(when, entry),
            "2026-12-23T04:26:40.123456Z 127.0.0.1:40312 - - cut 2817B 153us id=-\n");
}

TEST(RequestId, TakesTheCallersOnlyWhenItFits) {
  struct Case {
    std::string given;
    bool kept;
  };
  // 128 characters is the longest id taken. One character that does not fit replaces the whole id.
  const Case cases[] = {
      {"a", true},
      {"Batch-2026.12_25", true},
      {std::string(128, 'x'), true},
      {std::string(129, 'x'), false},
      {"", false},
      {"two words", false},
      {"semi;colon", false},
      {"line\nbreak", false},
      {"caf\xc3\xa9", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(request_id_of(c.given, "made-1"), c.kept ? c.given : "made-1") << c.given;
}

}  // namespace
}  // namespace quorvelin
