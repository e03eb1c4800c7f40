#include "calculator/amount_fields.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace quorvelin {
namespace {

// Characters a field can hold: digits mostly, and blanks, letters, sign characters and bytes
// that are no characters at all.
char any_char(std::mt19937_64& random) {
  const char others[] = {' ', 'A', 'J', '{', '}', '-', '\0', '\xFF', '9' + 1, '0' - 1};
  if (random() % 4 != 0) return static_cast<char>('0' + random() % 10);
  return others[random() % sizeof(others)];
}

template <std::size_t N, std::size_t S>
void expect_read_as_the_field_reads(std::mt19937_64& random) {
  Unsigned<N, S> field;
  for (int n = 0; n < 5000; ++n) {
    for (char& c : field.digits) c = any_char(random);
    EXPECT_EQ(amount_of(field).decimal(), field.value()) << field.view();
  }
}

TEST(AmountFields, ReadsAsTheFieldReads) {
  std::mt19937_64 random(92);
  expect_read_as_the_field_reads<9, 2>(random);
  expect_read_as_the_field_reads<6, 4>(random);
  expect_read_as_the_field_reads<10, 2>(random);
  expect_read_as_the_field_reads<11, 2>(random);
}

// The characters stored and the value returned are those of the field's own store, for values
// of both signs, beyond the field's digits, and at the limits of 64 bits.
TEST(AmountFields, StoresAsTheFieldStores) {
  std::mt19937_64 random(99);
  std::vector<std::int64_t> values = {
      0,         1,         -1,           999'999'999, -999'999'999, 1'000'000'000, 1'000'000'001,
      INT64_MAX, INT64_MIN, INT64_MIN + 1};
  for (int n = 0; n < 20000; ++n) {
    const auto power = static_cast<std::uint64_t>(Decimal::pow10(static_cast<int>(random() % 19)));
    const auto units = static_cast<std::int64_t>(random() % power);
    values.push_back(n % 3 ? units : -units);
  }
  for (std::int64_t units : values) {
    Unsigned<9, 2> fast;
    Unsigned<9, 2> exact;
    const FixedAmount<2> held = store_amount(fast, FixedAmount<2>{units});
    exact.store(Decimal(units, 2));
    EXPECT_EQ(fast.view(), exact.view()) << units;
    EXPECT_EQ(held.decimal(), exact.value()) << units;
    Unsigned<5, 2> narrow;
    store_amount(narrow, FixedAmount<2>{units});
    exact.store(Decimal(units, 2));
    EXPECT_EQ(narrow.view(), exact.view().substr(4)) << units;
  }
}

}  // namespace
}  // namespace quorvelin
