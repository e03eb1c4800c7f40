// Pricing a request's body: whole from one thread, or streamed from the ordered workers.

#include "serve/price_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "formats/claim_csv.hpp"

namespace quorvelin {
namespace {

std::shared_ptr<PricerPool> test_pool() {
  static CalculatorModules no_modules("");
  return std::make_shared<PricerPool>(make_pricing_tables(make_reference_tables()), no_modules);
}

// The whole answer: its start and every piece after it.
std::string whole(PricedBody& priced) {
  std::string text = priced.text;
  std::string piece;
  while (priced.more && priced.more(piece)) text += piece;
  return text;
}

// `body` priced while it arrives from another thread in pieces of odd sizes, as a connection
// reads it; the bytes yet to come hold the marks a cut looks for, so a reader that looked past
// those arrived would go wrong. With `cut_off_at`, the caller goes away there; with `pause`,
// it stops for that long halfway.
bool price_arriving(BodyFormat format, const std::string& body, const PricingLimits& limits,
                    const std::shared_ptr<PricerPool>& pool, PricedBody& priced,
                    RequestError& error, std::size_t cut_off_at = std::string::npos,
                    std::chrono::milliseconds pause = {}) {
  std::string room;
  while (room.size() < body.size()) room += "},{\n,\"";
  room.resize(body.size());
  ArrivingBody arriving(std::move(room), 0);
  std::jthread caller([&] {
    std::minstd_rand random(7);
    for (std::size_t at = 0; at < body.size();) {
      if (at >= cut_off_at) return arriving.cut_off();
      const std::size_t n = std::min<std::size_t>(body.size() - at, 1 + random() % 40000);
      std::memcpy(arriving.room() + at, body.data() + at, n);
      if (at < body.size() / 2 && at + n >= body.size() / 2) std::this_thread::sleep_for(pause);
      arriving.arrived(at += n);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  return price_body(format, arriving.text(), limits, pool, priced, error, &arriving);
}

// A body large enough for the ordered workers is answered byte for byte as on one thread, and
// its threads are given back however it ends, refused bodies included: a thread that a request
// kept would be lost to every later request.
TEST(PriceBody, LargeBodyStreamsTheOneThreadAnswerAndGivesItsThreadsBack) {
  constexpr std::size_t kThreads = 3;
  PricingThreads threads(kThreads);
  PricingLimits limits;
  limits.threads = &threads;
  limits.most_threads = kThreads + 1;
  PricingLimits one_thread;
  const auto pool = test_pool();
  std::string rows = "hha_tob,hha_cbsa\n";
  for (int i = 0; i < 3000; ++i) rows += i % 7 == 0 ? "329,\n" : "322,10180\n";
  std::string objects = "[";
  for (int i = 0; i < 1000; ++i) objects += i == 0 ? "{}" : ",{\"hha_tob\":\"329\"}";
  objects += "]";

  struct Case {
    const char* what;
    BodyFormat format;
    std::string body;
    bool priced;
  };
  const std::vector<Case> cases = {
      {"CSV", BodyFormat::kCsv, rows, true},
      {"JSON", BodyFormat::kJson, objects, true},
      {"malformed JSON", BodyFormat::kJson, objects + "]", false},
      {"a CSV header that names no field", BodyFormat::kCsv, "hha_nothing\n" + rows, false},
      {"blank lines, then a CSV header and no rows", BodyFormat::kCsv,
       std::string(std::size_t{1} << 20, '\n') + "hha_tob\n", true},
  };
  for (const Case& test : cases) {
    PricedBody streamed;
    RequestError error;
    ASSERT_EQ(price_body(test.format, test.body, limits, pool, streamed, error), test.priced)
        << test.what << ": " << error.error;
    if (test.priced) {
      PricedBody alone;
      ASSERT_TRUE(price_body(test.format, test.body, one_thread, pool, alone, error));
      EXPECT_EQ(whole(streamed), whole(alone)) << test.what;
    }
    streamed = PricedBody();
    PricingThreads::Held free;
    EXPECT_EQ(threads.take_up_to(kThreads, free), kThreads) << test.what;
  }
}

// A large CSV body is read on threads a piece at a time, and answered as its rows are in small
// bodies read in order; a body that does not read is refused in the words and with the field of the
// reader in order, and one of too many claims with 413, whatever follows the limit.
TEST(PriceBody, LargeCsvBodyReadOnThreadsReadsAsItsReaderInOrder) {
  PricingThreads threads(3);
  PricingLimits limits;
  limits.threads = &threads;
  limits.most_threads = 4;
  limits.most_claims = 30000;
  const auto pool = test_pool();
  const std::string header = "hha_tob,hha_cbsa,hha_claim_id\n";
  const char* rows[] = {"322,10180,A\n", "\"329\",\"10180\",\"B,1\"\r\n", "\n",
                        "329,10180,\"C\nD\"\n", "322,,\n"};
  std::string first = header, second = header;
  for (int i = 0; i < 25000; ++i) (i < 12500 ? first : second) += rows[i % std::size(rows)];
  const std::string body = first + second.substr(header.size());
  ASSERT_GE(body.size(), std::size_t{1} << 18) << "large enough to be read on threads";
  ASSERT_LT(first.size(), std::size_t{1} << 18) << "small enough to be read in order";

  PricedBody large, one, two;
  RequestError error;
  ASSERT_TRUE(price_body(BodyFormat::kCsv, body, limits, pool, large, error)) << error.error;
  ASSERT_TRUE(price_body(BodyFormat::kCsv, first, limits, pool, one, error)) << error.error;
  ASSERT_TRUE(price_body(BodyFormat::kCsv, second, limits, pool, two, error)) << error.error;
  const std::string expected = whole(large);
  EXPECT_EQ(expected, whole(one) + whole(two).substr(csv_output_header().size()));
  PricedBody arriving;
  ASSERT_TRUE(price_arriving(BodyFormat::kCsv, body, limits, pool, arriving, error)) << error.error;
  EXPECT_EQ(whole(arriving), expected);
  // Few claims in a large body are priced on one thread from its rows, as in a small body.
  std::string few = header, spaced = header;
  for (int i = 0; i < 500; ++i) {
    few += rows[i % std::size(rows)];
    spaced += rows[i % std::size(rows)] + std::string(600, '\n');
  }
  PricedBody small, large_few;
  ASSERT_TRUE(price_body(BodyFormat::kCsv, few, limits, pool, small, error)) << error.error;
  ASSERT_TRUE(price_body(BodyFormat::kCsv, spaced, limits, pool, large_few, error)) << error.error;
  EXPECT_FALSE(large_few.more);
  EXPECT_EQ(whole(large_few), whole(small));

  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const std::size_t middle = body.size() / 2;
  const std::size_t row_end = body.find('\n', middle) + 1;
  const Case cases[] = {
      {"a value that does not fit, deep inside",
       body.substr(0, row_end) + "322,101800,E\n" + body.substr(row_end), 400},
      {"a quoted value the body ends in", body + "329,10180,\"F", 400},
      {"more claims than a request may hold, the last malformed",
       body + body.substr(header.size()) + "x,y\n", 413},
  };
  for (const Case& c : cases) {
    for (const bool arrives : {false, true}) {
      const std::string what = std::string(c.what) + (arrives ? ", as it arrives" : "");
      PricedBody refused;
      error = {};
      EXPECT_FALSE(arrives ? price_arriving(BodyFormat::kCsv, c.body, limits, pool, refused, error)
                           : price_body(BodyFormat::kCsv, c.body, limits, pool, refused, error))
          << what;
      EXPECT_EQ(error.status, c.status) << what << ": " << error.error;
      if (c.status != 400) continue;
      ClaimError in_order;
      const std::unique_ptr<ClaimSource> source = csv_claims(c.body, in_order);
      ClaimRecord claim;
      while (source->next(claim, in_order) == ClaimSource::Result::kClaim) {
      }
      EXPECT_EQ(error.error, in_order.error) << what;
      EXPECT_EQ(error.field, in_order.field) << what;
    }
  }
}

// A large JSON body is read on threads a piece at a time and answered as the same body read in
// order on one thread; a body with a refused claim deep inside, or one the pieces cannot tell
// (a claim that is no object), is refused as in order: the first refused claim, its words and
// its field. An array is cut where an object ends and the next begins, a place that a string
// may hold too: such a cut does not read, and the body is then read in order. A CSV row longer than
// a row may be is refused even when it ends.
TEST(PriceBody, LargeBodyReadOnThreadsGivesTheClaimsAndFirstRefusalOfTheReaderInOrder) {
  PricingThreads threads(3);
  PricingLimits limits;
  limits.threads = &threads;
  limits.most_threads = 4;
  PricingLimits in_order;
  const auto pool = test_pool();
  std::string lines, array = "[", rows = "hha_tob,hha_cbsa,hha_claim_id\n";
  for (int i = 0; i < 8000; ++i) {
    const std::string id = std::to_string(i);
    const std::string object = i % 3 == 0   ? R"({"hha_tob":"329","hha_claim_id":"J)" + id + "\"}"
                               : i % 3 == 1 ? R"({"hha_cbsa":10180, "hha_tob":"322"})"
                                            : R"({ "hha_claim_id" : "a\"b\u0041" })";
    lines += object + (i % 5 == 0 ? "\r\n\n" : "\n");
    array += (i == 0 ? "" : ",\n ") + object;
    rows += "322,10180," + id + "\n";
  }
  array += "]";
  std::string tricky = "[";
  for (int i = 0; i < 12000; ++i)
    tricky += i == 0 ? R"({"hha_claim_id":"},{"})" : R"(,{"hha_claim_id":"},{"})";
  tricky += "]";
  const std::size_t line_cut = lines.find('\n', lines.size() / 2) + 1;
  const std::size_t element_cut = array.find(",\n ", array.size() / 2) + 1;
  const std::size_t row_cut = rows.find('\n', rows.size() / 2) + 1;
  const auto within = [](const std::string& body, std::size_t at, const std::string& more) {
    return body.substr(0, at) + more + body.substr(at);
  };
  struct Case {
    const char* what;
    BodyFormat format;
    std::string body;
  };
  const Case cases[] = {
      {"JSON lines", BodyFormat::kJsonl, lines},
      {"a JSON array", BodyFormat::kJson, array},
      {"a value that does not fit, deep in JSON lines", BodyFormat::kJsonl,
       within(lines, line_cut, "{\"hha_cbsa\":\"101800\"}\n{\"hha_nothing\":1}\n")},
      {"a field that is none, deep in a JSON array", BodyFormat::kJson,
       within(array, element_cut, "{\"hha_nothing\":1},{\"hha_tob\":\"3290\"},")},
      {"an element that is no claim object", BodyFormat::kJson, within(array, element_cut, "[],")},
      {"a JSON array whose strings hold an object's end and the next one's start",
       BodyFormat::kJson, tricky},
      {"JSON lines, one of them not JSON", BodyFormat::kJsonl, within(lines, line_cut, "{\"\n")},
      {"a CSV row longer than a row may be", BodyFormat::kCsv,
       within(rows, row_cut, "322,10180,\"" + std::string(std::size_t{1} << 18, 'x') + "\"\n")},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.body.size(), std::size_t{1} << 18) << c.what << ": large enough for threads";
    PricedBody alone;
    RequestError alone_error;
    const bool priced = price_body(c.format, c.body, in_order, pool, alone, alone_error);
    const std::string expected = priced ? whole(alone) : "";
    for (const bool arriving : {false, true}) {
      const std::string what = std::string(c.what) + (arriving ? ", as it arrives" : "");
      PricedBody threaded;
      RequestError error;
      EXPECT_EQ(arriving ? price_arriving(c.format, c.body, limits, pool, threaded, error)
                         : price_body(c.format, c.body, limits, pool, threaded, error),
                priced)
          << what;
      if (priced) {
        EXPECT_EQ(whole(threaded), expected) << what;
        continue;
      }
      EXPECT_EQ(error.status, alone_error.status) << what;
      EXPECT_EQ(error.error, alone_error.error) << what;
      EXPECT_EQ(error.field, alone_error.field) << what;
    }
  }

  // A body that comes too slowly is read once whole, and one its caller leaves is not priced;
  // the threads are given back either way.
  {
    limits.arrival_patience = std::chrono::milliseconds(20);
    PricedBody slow, alone;
    RequestError error;
    ASSERT_TRUE(price_arriving(BodyFormat::kJson, array, limits, pool, slow, error,
                               std::string::npos, std::chrono::milliseconds(200)))
        << error.error;
    ASSERT_TRUE(price_body(BodyFormat::kJson, array, in_order, pool, alone, error));
    EXPECT_EQ(whole(slow), whole(alone));
    slow = PricedBody();
    PricedBody cut_off;
    EXPECT_FALSE(
        price_arriving(BodyFormat::kJsonl, lines, limits, pool, cut_off, error, lines.size() / 2));
    EXPECT_EQ(error.error, "the body did not arrive whole");
    PricingThreads::Held free;
    EXPECT_EQ(threads.take_up_to(3, free), 3u);
    limits.arrival_patience = in_order.arrival_patience;
  }

  // A claim that does not read, at the end of a body of as many claims as the limit: the claim
  // past the limit is refused as too many, read or not, wherever the body is read.
  limits.most_claims = in_order.most_claims = 8000;
  const std::string past = lines + "{\"\n";
  PricedBody threaded, alone;
  RequestError error, alone_error;
  EXPECT_FALSE(price_body(BodyFormat::kJsonl, past, in_order, pool, alone, alone_error));
  EXPECT_FALSE(price_body(BodyFormat::kJsonl, past, limits, pool, threaded, error));
  EXPECT_EQ(alone_error.status, 413);
  EXPECT_EQ(error.status, alone_error.status);
  EXPECT_EQ(error.error, alone_error.error);
}

// An answer let go before it is whole (its caller left) stops its workers and gives back its
// claims and threads.
TEST(PriceBody, StreamLetGoHalfwayStopsItsWorkers) {
  PricingThreads threads(2);
  ClaimsInFlight in_flight(5000);
  PricingLimits limits;
  limits.threads = &threads;
  limits.most_threads = 3;
  limits.in_flight = &in_flight;
  std::string lines;
  for (int i = 0; i < 4000; ++i) lines += "{}\n";
  for (int i = 0; i < 3; ++i) {
    PricedBody priced;
    RequestError error;
    ASSERT_TRUE(price_body(BodyFormat::kJsonl, lines, limits, test_pool(), priced, error))
        << error.error;
    ASSERT_TRUE(priced.more);
    std::string piece;
    EXPECT_TRUE(priced.more(piece));
  }
  PricingThreads::Held free;
  EXPECT_EQ(threads.take_up_to(2, free), 2u);
}

// Claims are counted as they are read, and the one past the limit is refused before any claim
// is priced: a body of a few claims too many is refused at the first of them, whatever follows.
// Before, the claims were counted as they were priced, and a body one claim above the limit was
// refused only after every claim before it had been priced.
TEST(PriceBody, ClaimsPastTheLimitAreRefusedBeforeAnyIsPriced) {
  const auto pool = test_pool();
  PricingLimits limits;
  limits.most_claims = 3;
  struct Case {
    const char* what;
    BodyFormat format;
    std::string three;  // three claims, the last malformed
    std::string more;   // more than three, malformed after the third
  };
  const Case cases[] = {
      {"JSON array", BodyFormat::kJson, R"([{},{"hha_tob":"],["},{"hha_nothing":1}])",
       R"( [ {"hha_tob":"\",{"}, {},{} ,{}, {"hha_nothing":1}])"},
      {"JSON lines", BodyFormat::kJsonl, "{}\n\n{}\n{\"hha_nothing\":1}",
       "{}\n{}\n \n{}\r\n{}\n{\"hha_nothing\":1}\n"},
      {"CSV", BodyFormat::kCsv, "hha_hrg_no_of_days_1\n1\n\n\"2\"\n6x\n",
       "hha_hrg_no_of_days_1\n1\n\"2\"\n\n3\n4\n6x\n"},
  };
  for (const Case& c : cases) {
    PricedBody answer;
    RequestError error;
    EXPECT_FALSE(price_body(c.format, c.more, limits, pool, answer, error)) << c.what;
    EXPECT_EQ(error.status, 413) << c.what << ": " << error.error;
    EXPECT_NE(error.error.find("more than 3 claims"), std::string::npos) << error.error;

    error = {};
    EXPECT_FALSE(price_body(c.format, c.three, limits, pool, answer, error)) << c.what;
    EXPECT_EQ(error.status, 400) << c.what << ": the malformed claim, within the limit";
    EXPECT_NE(error.error.find("claim 3"), std::string::npos) << c.what << ": " << error.error;
  }
}

TEST(PriceBody, ClaimsInFlightAcrossRequestsAreBounded) {
  const auto pool = test_pool();
  ClaimsInFlight in_flight(5);
  PricingLimits limits;
  limits.in_flight = &in_flight;
  const std::string three = "[{},{},{}]";
  RequestError error;
  {
    PricedBody first;
    ASSERT_TRUE(price_body(BodyFormat::kJson, three, limits, pool, first, error));
    // While the first answer is being sent, its three claims are in flight.
    PricedBody second;
    EXPECT_FALSE(price_body(BodyFormat::kJson, three, limits, pool, second, error));
    EXPECT_EQ(error.status, 503);
    EXPECT_GT(error.retry_after, 0);
    EXPECT_NE(error.error.find("QUORVELIN_MAX_INFLIGHT_CLAIMS"), std::string::npos);
    EXPECT_TRUE(price_body(BodyFormat::kJson, "[{},{}]", limits, pool, second, error));
  }
  // Given back once sent, or when refused; a request that holds none gives none back.
  for (int i = 0; i < 3; ++i) {
    PricedBody answer;
    EXPECT_TRUE(price_body(BodyFormat::kJson, "[{},{},{},{},{}]", limits, pool, answer, error))
        << error.error;
  }
}

}  // namespace
}  // namespace quorvelin
