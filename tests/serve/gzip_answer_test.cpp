// Answers compressed for callers that accept gzip.

#include "serve/gzip_answer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "serve/gunzip.hpp"

namespace quorvelin {
namespace {

// Each row settles one rule of the match: letter case and spaces around names and weights are
// ignored, `*` stands for gzip, a weight of zero refuses however many decimals it has, and
// `x-gzip` must not match as a substring.
TEST(GzipAnswer, AcceptedWhenNamedWithAWeightAboveZero) {
  const std::pair<const char*, bool> cases[] = {
      {"gzip", true},
      {"GZip", true},
      {"deflate, gzip;q=0.5", true},
      {"br , *", true},
      {" gzip ; q=1", true},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"identity", false},
      {"", false},
      {"x-gzip", false},
      {"*;q=0, deflate", false},
  };
  for (const auto& [header, accepted] : cases)
    EXPECT_EQ(accepts_gzip(header), accepted) << '"' << header << '"';
}

TEST(GzipAnswer, BodyAndStreamedPiecesInflateToTheAnswer) {
  std::string line;
  for (int i = 0; i < 200; ++i) line += "{\"hha_claim_id\":\"C" + std::to_string(i) + "\"}\n";

  Answer whole;
  whole.body = line;
  // Set beforehand so that the comparison below, which is in order, shows this header extended in
  // place and the new one put after it.
  whole.set_header("Vary", "Origin");
  gzip_answer(whole);
  EXPECT_EQ(testing::gunzip(whole.body), line);
  EXPECT_LT(whole.body.size(), line.size() / 3);
  EXPECT_EQ(whole.headers,
            (HeaderList{{"Vary", "Origin, Accept-Encoding"}, {"Content-Encoding", "gzip"}}));

  // Pieces as the pricing gives them, some empty, the last given with the end.
  Answer streamed;
  streamed.body = "[";
  auto given = std::make_shared<int>(0);
  streamed.more = [given, &line](std::string& piece) {
    // n runs from 0 to 6: calls 1 and 4 give an empty piece, and call 6 returns false yet still
    // hands over a line.
    const int n = (*given)++;
    piece = n % 3 == 1 ? std::string() : line;
    return n < 6;
  };
  gzip_answer(streamed);
  std::string sent = streamed.body;
  for (bool more = true; more;) {
    std::string piece;
    more = streamed.more(piece);
    // Appended before the loop tests `more`, since the final call carries bytes too.
    sent += piece;
  }
  std::string expected = "[";
  for (int n = 0; n <= 6; ++n)
    if (n % 3 != 1) expected += line;
  EXPECT_EQ(testing::gunzip(sent), expected);

  // Too small to gain, or already encoded: left as it is.
  Answer small;
  small.body = "{\"status\":\"ok\"}";
  gzip_answer(small);
  EXPECT_EQ(small.body, "{\"status\":\"ok\"}");
  EXPECT_TRUE(small.headers.empty());
}

}  // namespace
}  // namespace quorvelin
