// The queue that hands a streamed answer's blocks to the connection sending them.

#include <gtest/gtest.h>

#include "pipeline/block_sinks.hpp"

namespace quorvelin {
namespace {

// The connection gives each piece back once sent, for its room. One given back when the queue
// already keeps as much room as it may must not come out again after the last block: the
// answer would end with a copy of its last piece.
TEST(PieceQueue, APieceGivenBackIsNeverHandedOutAgain) {
  PieceQueue queue(1);
  std::string piece;
  std::string answer;
  for (const char* block : {"[{\"a\":1}", ",{\"b\":2}", "]"}) {
    std::string text = block;
    ASSERT_TRUE(queue.write_text(text));
    EXPECT_TRUE(text.empty()) << "the block's text is taken, and room left in its place";
    ASSERT_TRUE(queue.next(piece));
    answer += piece;
  }
  queue.finish();
  EXPECT_FALSE(queue.next(piece));
  EXPECT_EQ(piece, "");
  EXPECT_EQ(answer, "[{\"a\":1},{\"b\":2}]");
}

}  // namespace
}  // namespace quorvelin
