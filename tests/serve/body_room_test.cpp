// The room of large bodies kept between requests: bounded while they come, let go after.

#include "serve/body_room.hpp"

#include <gtest/gtest.h>

namespace quorvelin {
namespace {

std::string body_of(std::size_t bytes) {
  std::string body;
  body.reserve(bytes);
  body.assign(bytes, 'x');
  return body;
}

TEST(BodyRoom, KeepsAFewBodiesRoomForTheNextAndLetsItGoWhenUnused) {
  BodyRoom room;
  const auto start = BodyRoom::Clock::now();
  const std::size_t sizes[] = {100'000, 400'000, 200'000, 300'000, 500'000, 50'000};
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    room.give_back(body_of(sizes[i]), start + std::chrono::milliseconds(i));

  // The four largest are kept, empty: each serves a body no larger than itself, once.
  std::string taken = room.take(450'000);
  EXPECT_TRUE(taken.empty());
  EXPECT_GE(taken.capacity(), 500'000u);
  EXPECT_GE(room.take(350'000).capacity(), 400'000u);
  EXPECT_LT(room.take(350'000).capacity(), 400'000u) << "fresh room, none kept fits";

  // The 200 KB and 300 KB rooms were given back at 2 and 3 ms: only the later stays.
  EXPECT_TRUE(room.let_go_unused(start + std::chrono::milliseconds(3)));
  EXPECT_GE(room.take(250'000).capacity(), 300'000u);
  EXPECT_FALSE(room.let_go_unused(start + std::chrono::seconds(1)));
}

}  // namespace
}  // namespace quorvelin
