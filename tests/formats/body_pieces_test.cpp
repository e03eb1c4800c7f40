// A large body cut into pieces as it arrives: the pieces are those of the whole body cut at
// once, and no cut looks at a byte that has yet to arrive.

#include <gtest/gtest.h>

#include <vector>

#include "formats/claim_sources.hpp"

namespace quorvelin {
namespace {

using MakePieces = std::unique_ptr<BodyPieces> (*)(std::string_view, std::size_t);

std::vector<std::size_t> sizes_of(const BodyPieces& pieces) {
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < pieces.count(); ++i) sizes.push_back(pieces.size(i));
  return sizes;
}

// The body arrives a byte or a few at a time into room whose bytes yet to come hold every mark a
// cut looks for; after each step the pieces cut end within what has arrived.
TEST(BodyPieces, CutAsTheBodyArrivesAsWhenItIsWhole) {
  constexpr std::size_t kPieceBytes = 2048;
  std::string csv = "hha_tob,hha_claim_id\n", lines, array = "[";
  for (int i = 0; i < 3000; ++i) {
    const std::string id = std::to_string(i);
    csv += i % 7 == 0 ? "329,\"J\n" + id + "\"\n" : "322," + id + "\n";
    lines += R"({"hha_tob":"322","hha_claim_id":"J)" + id + "\"}" + (i % 5 ? "\n" : "\r\n\n");
    array += (i == 0  ? ""
              : i % 3 ? ",\n "
                      : " , ") +
             std::string(R"({"hha_claim_id":")") + id + "\"}";
  }
  array += "]\n";
  struct Case {
    const char* what;
    MakePieces make;
    std::string body;
  };
  const Case cases[] = {
      {"CSV", csv_body_pieces, csv},
      {"JSON Lines", json_line_pieces, lines},
      {"a JSON array", json_array_pieces, array},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<BodyPieces> whole = c.make(c.body, kPieceBytes);
    ASSERT_TRUE(whole->cut(c.body.size(), true)) << c.what;
    ASSERT_GT(whole->count(), 10u) << c.what;

    std::string room;
    while (room.size() < c.body.size()) room += "},{\n,\"\r";
    room.resize(c.body.size());
    const std::unique_ptr<BodyPieces> arriving = c.make(room, kPieceBytes);
    for (std::size_t arrived = 0, before = 0; arrived < c.body.size();
         before = arrived, arrived += 1 + arrived % 3) {
      room.replace(before, arrived - before, c.body, before, arrived - before);
      ASSERT_TRUE(arriving->cut(arrived, false)) << c.what << " at " << arrived;
      std::size_t end = 0;
      for (const std::size_t size : sizes_of(*arriving)) end += size;
      ASSERT_LE(end, arrived) << c.what << ": a piece ends past the bytes arrived";
    }
    room = c.body;
    ASSERT_TRUE(arriving->cut(c.body.size(), true)) << c.what;
    EXPECT_EQ(sizes_of(*arriving), sizes_of(*whole)) << c.what;
  }
}

// A body that turns out not to be cut so is said to be as soon as that is known: a CSV header
// that names no claim field, a JSON body that is no array, or an array that never closes.
TEST(BodyPieces, ABodyNotCutSoIsToldOnceItIsKnown) {
  const std::unique_ptr<BodyPieces> csv = csv_body_pieces("hha_nothing\n1\n", 4);
  EXPECT_TRUE(csv->cut(5, false)) << "the header row may go on";
  EXPECT_FALSE(csv->cut(13, false));
  EXPECT_FALSE(json_array_pieces("  {\"hha_tob\":1}", 4)->cut(3, false));
  const std::unique_ptr<BodyPieces> open = json_array_pieces("[{},{},{}", 2);
  EXPECT_TRUE(open->cut(9, false));
  EXPECT_FALSE(open->cut(9, true));
}

}  // namespace
}  // namespace quorvelin
