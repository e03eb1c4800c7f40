#include "records/number_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvelin {
namespace {

// The text of a field's digits at the field's picture, by the typed writer and the plain one.
template <std::size_t N, std::size_t S>
std::string typed_text(const std::string& digits) {
  char out[number_text::kMostChars] = {};
  return std::string(out, number_text::write_field<N, S>(out, digits.data()));
}
std::string plain_text(const std::string& digits, std::size_t scale) {
  char out[number_text::kMostChars] = {};
  return std::string(out, number_text::write_field(out, digits.data(), digits.size(), scale));
}

TEST(NumberText, AFieldsDigitsAreWrittenAsPeopleWriteTheNumber) {
  struct Case {
    std::string digits;
    std::size_t scale;
    std::string expected;
  } cases[] = {
      {"000141326", 2, "1413.26"},
      {"000000000", 2, "0.00"},
      {"999999999", 2, "9999999.99"},
      {"005500", 4, "0.5500"},
      {"010000", 4, "1.0000"},
      {"003", 0, "3"},
      {"000", 0, "0"},
      {"60", 0, "60"},
      {"00000000010", 2, "0.10"},
      {"0120000000", 2, "1200000.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_text(c.digits, c.scale), c.expected) << c.digits;
    std::string typed;
    if (c.digits.size() == 9) typed = typed_text<9, 2>(c.digits);
    if (c.digits.size() == 6) typed = typed_text<6, 4>(c.digits);
    if (c.digits.size() == 3) typed = typed_text<3, 0>(c.digits);
    if (c.digits.size() == 2) typed = typed_text<2, 0>(c.digits);
    if (c.digits.size() == 11) typed = typed_text<11, 2>(c.digits);
    if (c.digits.size() == 10) typed = typed_text<10, 2>(c.digits);
    EXPECT_EQ(typed, c.expected) << c.digits;
  }
}

// The typed writer, which tests and writes a field from one word, against the plain test and
// writer on digits mostly '0' (a field of zeros has a text of its own), now and then with a
// character that is no digit: nothing written then, else the same text.
template <std::size_t N, std::size_t S>
void typed_writer_agrees(std::mt19937_64& random) {
  constexpr char kChars[] = "00000000123456789 .x";
  for (int i = 0; i < 20000; ++i) {
    std::string digits(N, '0');
    for (char& c : digits)
      if (random() % 3 == 0) c = kChars[random() % (sizeof kChars - 1)];
    char out[number_text::kMostChars] = {};
    const char* const end = number_text::write_field_if_digits<N, S>(out, digits.data());
    if (!number_text::all_digits(digits.data(), N)) {
      ASSERT_EQ(end, nullptr) << "<" << N << "," << S << "> \"" << digits << "\"";
      continue;
    }
    ASSERT_NE(end, nullptr) << "<" << N << "," << S << "> \"" << digits << "\"";
    ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)), plain_text(digits, S))
        << "<" << N << "," << S << "> \"" << digits << "\"";
  }
}

TEST(NumberText, UnitsAtAScaleAreWrittenWithExactlyThoseDecimals) {
  struct Case {
    long long units;
    int scale;
    const char* expected;
  } cases[] = {
      {-123456, 2, "-1234.56"},
      {5, 4, "0.0005"},
      {0, 2, "0.00"},
      {-5, 2, "-0.05"},
      {7, 0, "7"},
      {1234567890123456789, 2, "12345678901234567.89"},
      {INT64_MIN, 2, "-92233720368547758.08"},
      {98765432109876, 15, "0.098765432109876"},
  };
  for (const Case& c : cases) {
    char out[number_text::kMostChars];
    EXPECT_EQ(std::string(out, number_text::write_units(out, c.units, c.scale)), c.expected);
    EXPECT_EQ(Decimal(c.units, c.scale).to_string(), c.expected);
  }
  const Decimal wide(Decimal::pow10(30) + 1, 4);
  EXPECT_EQ(wide.to_string(), "100000000000000000000000000.0001");
  EXPECT_EQ((-wide).to_string(2), "-100000000000000000000000000.00");
}

TEST(NumberText, TextIsReadIntoAFieldsDigitsOrRefusedWithWhy) {
  using number_text::ReadFault;
  struct Case {
    const char* text;
    ReadFault fault;
    const char* digits;  // the field after reading (unchanged when refused)
  } cases[] = {
      {"1413.26", ReadFault::kNone, "000141326"},
      {"5", ReadFault::kNone, "000000500"},
      {".5", ReadFault::kNone, "000000050"},
      {"5.", ReadFault::kNone, "000000500"},
      {"001413.260", ReadFault::kNone, "000141326"},
      {"00000000001.00", ReadFault::kNone, "000000100"},
      {"9999999.99", ReadFault::kNone, "999999999"},
      {"0", ReadFault::kNone, "000000000"},
      {"", ReadFault::kNotANumber, "123456789"},
      {".", ReadFault::kNotANumber, "123456789"},
      {"1.2.3", ReadFault::kNotANumber, "123456789"},
      {"-1", ReadFault::kNotANumber, "123456789"},
      {"1e5", ReadFault::kNotANumber, "123456789"},
      {"123456789012x", ReadFault::kNotANumber, "123456789"},
      {"1.234x", ReadFault::kNotANumber, "123456789"},
      {"12345678.00", ReadFault::kTooWide, "123456789"},
      {"1.234", ReadFault::kTooWide, "123456789"},
      {"1.2300000", ReadFault::kNone, "000000123"},
  };
  for (const Case& c : cases) {
    std::string plain = "123456789";
    std::string typed = plain;
    EXPECT_EQ(number_text::read_field(c.text, plain.data(), 9, 2), c.fault) << c.text;
    EXPECT_EQ(plain, c.digits) << c.text;
    EXPECT_EQ((number_text::read_field<9, 2>(c.text, typed.data())), c.fault) << c.text;
    EXPECT_EQ(typed, c.digits) << c.text;
  }
}

TEST(NumberText, EveryFieldValueComesBackFromItsText) {
  std::mt19937_64 random(20170);
  for (int i = 0; i < 20000; ++i) {
    std::string digits(9, '0');
    // Mostly short values, as payments are, with the leading zeros they leave.
    const std::size_t used = 1 + random() % 9;
    for (std::size_t d = 9 - used; d < 9; ++d) digits[d] = static_cast<char>('0' + random() % 10);
    const std::string text = typed_text<9, 2>(digits);
    ASSERT_EQ(text, plain_text(digits, 2));
    std::string back(9, 'x');
    ASSERT_EQ((number_text::read_field<9, 2>(text, back.data())), number_text::ReadFault::kNone);
    ASSERT_EQ(back, digits) << text;
  }
}

// The typed readers against the plain one on texts of every length up to ten, mostly of the
// characters numbers are made of: the same fault, and the same digits or the field untouched.
// The reader that reads ahead, and the store, find the text among other characters of a row, as
// they do in a file.
template <std::size_t N, std::size_t S>
void typed_reader_agrees(std::mt19937_64& random) {
  constexpr char kChars[] = "0000123456789...x- /:\x80\xB9\xFF";
  for (int i = 0; i < 20000; ++i) {
    std::string row(10 + number_text::kReadAheadBytes, ' ');
    for (char& c : row) c = kChars[random() % (sizeof kChars - 1)];
    const std::string_view text(row.data(), random() % 11);
    std::string plain(N, 'x');
    std::string typed(N, 'x');
    std::string ahead(N, 'x');
    const auto fault = number_text::read_field(text, plain.data(), N, S);
    ASSERT_EQ((number_text::read_field<N, S>(text, typed.data())), fault)
        << "<" << N << "," << S << "> \"" << text << "\"";
    ASSERT_EQ(typed, plain) << "<" << N << "," << S << "> \"" << text << "\"";
    ASSERT_EQ((number_text::read_field_ahead<N, S>(text, ahead.data())), fault)
        << "<" << N << "," << S << "> \"" << text << "\" ahead of \"" << row << "\"";
    ASSERT_EQ(ahead, plain) << "<" << N << "," << S << "> \"" << text << "\"";
    std::string stored(N, 'x');
    ASSERT_EQ((number_text::store_field<N, S>(text, stored.data())),
              fault == number_text::ReadFault::kNone)
        << "<" << N << "," << S << "> \"" << text << "\" ahead of \"" << row << "\"";
    ASSERT_EQ(stored, plain) << "<" << N << "," << S << "> \"" << text << "\"";
  }
}

template <std::size_t N, std::size_t S>
struct Picture {
  static void check(std::mt19937_64& random) {
    typed_reader_agrees<N, S>(random);
    typed_writer_agrees<N, S>(random);
  }
};

template <class... Pictures>
void check_pictures(std::mt19937_64& random) {
  (Pictures::check(random), ...);
}

TEST(NumberText, TheTypedReadersAndWriterTakeEveryTextAsThePlainOnesDo) {
  std::mt19937_64 random(2017);
  // The claim's pictures, the widest the one-word reading takes, eight decimals after one
  // digit (a text of eight digits fills every decimal), sixteen characters with no point, and
  // past the one-word writing.
  check_pictures<Picture<9, 2>, Picture<6, 4>, Picture<3, 0>, Picture<1, 0>, Picture<8, 0>,
                 Picture<5, 2>, Picture<16, 8>, Picture<11, 2>, Picture<9, 8>, Picture<15, 0>,
                 Picture<18, 2>>(random);
}

}  // namespace
}  // namespace quorvelin
