// Claims in memory cut into blocks: records held in several texts are cut as the same records
// held in one.

#include "formats/input_blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/record_checks.hpp"

namespace quorvelin {
namespace {

struct Cut {
  std::string bytes;
  std::size_t first_claim;
  bool operator==(const Cut&) const = default;
};

std::vector<Cut> blocks_of(BlockInput& input, std::size_t claims) {
  std::vector<Cut> cuts;
  InputBlock block;
  while (input.next(block, claims, 0)) {
    cuts.push_back({block.bytes.substr(0, block.size), block.first_claim});
    EXPECT_TRUE(block.read_error.empty());
  }
  return cuts;
}

// Blocks run across the ends of the texts, and an empty text is passed over.
TEST(BlockInput, RecordsInSeveralTextsAreCutAsInOne) {
  const auto records = [](char mark, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(kRecordBytes - 1, mark) + "\n";
    return text;
  };
  const std::vector<std::string> texts = {records('a', 3), "", records('b', 1), records('c', 5)};
  const std::string joined = texts[0] + texts[1] + texts[2] + texts[3];
  for (std::size_t claims : {1u, 4u, 9u, 20u}) {
    BlockInput one(std::string_view(joined), BlockInput::Kind::kRecords);
    BlockInput several(std::span<const std::string>(texts), BlockInput::Kind::kRecords);
    const std::vector<Cut> expected = blocks_of(one, claims);
    EXPECT_EQ(blocks_of(several, claims), expected) << claims << " claims a block";
    EXPECT_EQ(expected.back().first_claim + expected.back().bytes.size() / kRecordBytes, 10u);
  }
}

}  // namespace
}  // namespace quorvelin
