#include "records/dates.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace quorvelin {
namespace {

int sign(int x) {
  return x < 0 ? -1 : (x > 0 ? 1 : 0);
}

Text<8> date_of(const std::string& chars) {
  Text<8> date;
  std::memcpy(date.chars, chars.data(), 8);
  return date;
}

// Dates compare in character-code order, bytes read unsigned, whichever form the other date
// has; the year test agrees with "same four year characters and not after".
TEST(Dates, CompareInCharacterCodeOrder) {
  const char alphabet[] = {' ', '0', '1', '2', '9', 'A', '\x7F', '\x80', '\xFF', '\0'};
  std::mt19937_64 random(8);
  for (int n = 0; n < 20000; ++n) {
    std::string a(8, ' ');
    std::string b(8, ' ');
    for (std::size_t i = 0; i < 8; ++i) {
      a[i] = alphabet[random() % sizeof(alphabet)];
      // Often equal up to some position, so every position gets to decide.
      b[i] = random() % 3 == 0 ? alphabet[random() % sizeof(alphabet)] : a[i];
    }
    const Text<8> da = date_of(a);
    const Text<8> db = date_of(b);
    const int expected = sign(std::memcmp(a.data(), b.data(), 8));
    ASSERT_EQ(compare_date(da, db), expected) << a << " / " << b;
    ASSERT_EQ(compare_date(da, std::string_view(b)), expected) << a << " / " << b;
    const bool same_year_not_after = std::memcmp(a.data(), b.data(), 4) == 0 && expected <= 0;
    ASSERT_EQ(in_year_up_to(date_order_key(da), date_order_key(db)), same_year_not_after)
        << a << " / " << b;
    Text<8> back;
    date_of_order_key(date_order_key(da), back);
    ASSERT_EQ(back, da);
  }
}

TEST(Dates, LiteralsAndShortTextsCompareAsText) {
  constexpr DateLiteral kFirst("20060101");
  static_assert(kFirst.key == 0x3230303630313031ull);
  EXPECT_EQ(compare_date(date_of("20051231"), kFirst), -1);
  EXPECT_EQ(compare_date(date_of("20060101"), kFirst), 0);
  EXPECT_EQ(compare_date(date_of("2006010\xFF"), kFirst), 1);
  // A text of other than eight characters is compared over the characters it has, never read
  // beyond them.
  EXPECT_EQ(compare_date(date_of("20060101"), std::string_view("2006")), 1);
  EXPECT_EQ(compare_date(date_of("20060101"), std::string_view("2007")), -1);
  EXPECT_EQ(compare_date(date_of("20060101"), std::string_view("200601011")), -1);
}

}  // namespace
}  // namespace quorvelin
