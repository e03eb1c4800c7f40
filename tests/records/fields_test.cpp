#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "records/claim_fields.hpp"
#include "records/claim_record.hpp"
#include "records/messages.hpp"

namespace quorvelin {
namespace {

TEST(UnsignedField, StoresInItsPicture) {
  Unsigned<9, 2> amount;
  amount.store(Decimal::parse("9989999990.01"));  // integer digits beyond the width are dropped
  EXPECT_EQ(amount.view(), "999999001");
  amount.store(Decimal::parse("-12.349"));  // no sign, decimals beyond the scale dropped
  EXPECT_EQ(amount.view(), "000001234");
  EXPECT_EQ(amount.value().to_string(), "12.34");
}

TEST(UnsignedField, ReadsEachCharacterByItsLowFourBits) {
  Unsigned<3> visits;
  visits.assign_chars("0 5");
  EXPECT_FALSE(visits.numeric());
  EXPECT_EQ(visits.whole(), 5);
  visits.assign_chars("01{");  // '{' carries a sign; its low four bits are 11
  visits.force_last_digit();
  EXPECT_EQ(visits.view(), "01;");
}

// Reading, testing for digits and storing take each digit at its own place value; the running digit
// loop, one character after another, is the reference they must agree with on any bytes and any
// value.
template <std::size_t N, std::size_t S>
void expect_digit_loop_results(std::mt19937_64& random) {
  Unsigned<N, S> field;
  for (int n = 0; n < 20000; ++n) {
    // Read: digits mostly, about one field in four with any byte (low four bits count, a
    // blank is 0), and one in eight all bytes of any value, where every low half may be 15.
    const bool any_bytes = n % 8 == 0;
    for (char& c : field.digits)
      c = static_cast<char>(any_bytes || random() % (4 * N) == 0 ? random() % 256
                                                                 : '0' + random() % 10);
    Decimal::Units expected = 0;
    for (char c : field.digits) expected = expected * 10 + (static_cast<unsigned char>(c) & 0x0F);
    ASSERT_EQ(field.value(), Decimal(expected, static_cast<int>(S))) << field.view();
    // A whole number of more than eighteen digits would not fit its long long.
    if constexpr (N <= 18) {
      ASSERT_EQ(field.whole(), static_cast<long long>(expected)) << field.view();
    }
    bool digits_only = true;
    for (char c : field.digits) digits_only = digits_only && c >= '0' && c <= '9';
    ASSERT_EQ(field.numeric(), digits_only) << field.view();

    // Store: values of any width and scale; decimals beyond S and digits beyond N dropped.
    const Decimal::Units wide = static_cast<Decimal::Units>(random()) << 64 | random();
    const int scale = static_cast<int>(random() % 6);
    const Decimal::Units units = wide % Decimal::pow10(static_cast<int>(random() % 25));
    const Decimal x(random() % 2 ? -units : units, scale);
    Decimal::Units kept = x.truncate(static_cast<int>(S)).abs().units();
    std::string digits(N, '0');
    for (std::size_t i = N; i-- > 0; kept /= 10) digits[i] = static_cast<char>('0' + kept % 10);
    field.store(x);
    ASSERT_EQ(field.view(), digits) << x.to_string();
  }
}

// The digit loop's result for a value stored as a whole number, sign dropped.
template <std::size_t N>
std::string whole_digits(long long x) {
  unsigned long long kept = x < 0 ? 0 - static_cast<unsigned long long>(x) : x;
  std::string digits(N, '0');
  for (std::size_t i = N; i-- > 0; kept /= 10) digits[i] = static_cast<char>('0' + kept % 10);
  return digits;
}

// Storing writes digits in pairs and splits wide values at eight digits: the values around
// each of those seams and around the field's own width, and whole numbers of either sign.
template <std::size_t N>
void expect_stores_at_the_seams() {
  Unsigned<N> field;
  std::vector<long long> values = {0, 1, 9, 10, 99, 100, LLONG_MAX, LLONG_MIN, LLONG_MIN + 1};
  for (int p = 1; p <= 18; ++p) {
    const auto power = static_cast<long long>(Decimal::pow10(p));
    for (long long v : {power - 1, power, power + 1, power * 5 - 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (long long v : values) {
    field.store(Decimal::of(v));
    ASSERT_EQ(field.view(), whole_digits<N>(v)) << v;
    field.fill('x');
    field.store_whole(v);
    ASSERT_EQ(field.view(), whole_digits<N>(v)) << v;
  }
}

// Eight digits are worked out in two halves of four, each halved again into pairs: k * 10001
// puts k in both halves, so every half and every pair value is written and read back.
TEST(UnsignedField, WritesAndReadsEveryFourDigitHalf) {
  Unsigned<8> field;
  for (long long k = 0; k < 10000; ++k) {
    const long long v = k * 10001;
    field.store_whole(v);
    ASSERT_EQ(field.view(), whole_digits<8>(v)) << v;
    ASSERT_EQ(field.whole(), v) << v;
  }
}

TEST(UnsignedField, StoresAtTheSeamsOfTheDigitPairs) {
  expect_stores_at_the_seams<1>();
  expect_stores_at_the_seams<2>();
  expect_stores_at_the_seams<3>();
  expect_stores_at_the_seams<7>();
  expect_stores_at_the_seams<8>();
  expect_stores_at_the_seams<9>();
  expect_stores_at_the_seams<16>();
  expect_stores_at_the_seams<17>();
  expect_stores_at_the_seams<18>();
}

TEST(UnsignedField, ReadsAndStoresAsTheDigitLoop) {
  std::mt19937_64 random(650);
  expect_digit_loop_results<1, 0>(random);
  expect_digit_loop_results<2, 0>(random);
  expect_digit_loop_results<3, 0>(random);
  expect_digit_loop_results<4, 0>(random);
  expect_digit_loop_results<6, 4>(random);
  expect_digit_loop_results<7, 0>(random);
  expect_digit_loop_results<8, 0>(random);
  expect_digit_loop_results<5, 2>(random);
  expect_digit_loop_results<9, 2>(random);
  expect_digit_loop_results<10, 2>(random);
  expect_digit_loop_results<16, 0>(random);
  expect_digit_loop_results<17, 0>(random);
  expect_digit_loop_results<11, 2>(random);
  expect_digit_loop_results<18, 4>(random);
  expect_digit_loop_results<20, 2>(random);  // wider than 64 bits hold: the general path
}

TEST(ClaimRecordStartUp, TextBlankDecimalZeroFillersUntouched) {
  ClaimRecord claim;
  std::memset(&claim, 0, sizeof(claim));
  init_claim_record(claim);
  EXPECT_TRUE(claim.rtc_is("00"));
  EXPECT_EQ(claim.hha_pep_days.view(), "000");
  EXPECT_TRUE(claim.hha_tob.is_blank());
  EXPECT_EQ(claim.hha_revenue_data[1].hha_revenue_earliest_date.view(), "00000000");
  EXPECT_EQ(claim.filler_36.bytes[0], 0);
  EXPECT_EQ(claim.filler_599.bytes[50], 0);
}

TEST(ClaimFields, CatalogueCoversEveryByteButTheFillers) {
  std::size_t covered = 0;
  std::size_t previous_end = 0;
  for (const ClaimField& f : claim_fields()) {
    EXPECT_GE(f.offset, previous_end) << f.name;
    previous_end = f.offset + f.width;
    covered += f.width;
  }
  EXPECT_EQ(covered, 650u - 9 - 2 - 51);
  ASSERT_NE(find_claim_field("hha_revenue_qty_cov_visits_1"), nullptr);
  EXPECT_EQ(find_claim_field("hha_revenue_qty_cov_visits_1")->offset, 254u);
  EXPECT_EQ(find_claim_field("hha_hrg_wgts_2")->scale, 4);
}

TEST(Messages, ReturnCodesAndFileStatuses) {
  Unsigned<2> rtc;
  rtc.assign_chars("00");
  EXPECT_EQ(return_code_message(rtc),
            std::string("FINAL PAYMENT WHERE NO OUTLIER APPLIES.").append(41, ' '));
  for (const char* undefined : {"15", "75", "07"}) {
    rtc.assign_chars(undefined);
    EXPECT_EQ(return_code_message(rtc).substr(0, 41), "An undefined payment code was generated. ")
        << undefined;
  }
  std::string missing = "File cannot be opened because it does not exist.";
  EXPECT_EQ(file_status_message("35"), missing.append(69 - missing.size(), ' '));
  EXPECT_EQ(file_status_message("99").substr(0, 35), "An error has occured in this file. ");
  EXPECT_EQ(file_status_message("43").size(), 69u);
}

}  // namespace
}  // namespace quorvelin
