#include <gtest/gtest.h>

#include <random>
#include <string>

#include "records/field_types.hpp"

namespace quorvelin {
namespace {

// The test reads no value, so it must agree with the value on every character, digits or not.
TEST(WholeIsBelow, AgreesWithTheValue) {
  const char interesting[] = {'0', '1', '4', '5', '9', ' ', 'A', '@', 'P', '\xF0', '\xFF', '\0'};
  Unsigned<5> count;
  for (char a : interesting)
    for (char b : interesting)
      for (char c : interesting) {
        const std::string text = std::string("00") + a + b + c;
        for (const std::string& t : {text, std::string() + a + b + "00" + c}) {
          count.assign_chars(t);
          EXPECT_EQ(count.whole_is_below<5>(), count.whole() < 5) << t;
          EXPECT_EQ(count.whole_is_below<10>(), count.whole() < 10) << t;
        }
      }
  std::mt19937 engine(5);
  for (int n = 0; n < 100000; ++n) {
    for (char& d : count.digits) d = static_cast<char>(engine());
    ASSERT_EQ(count.whole_is_below<5>(), count.whole() < 5) << std::string(count.view());
  }
}

}  // namespace
}  // namespace quorvelin
