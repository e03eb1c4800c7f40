/*
 * Checks the search for commas, quotes and newlines in CSV text against simple loops that look at
 * one byte at a time, over random text from fixed seeds. The first test compares the marks of a
 * single span as bit masks, for each way of computing them; the second moves a reader forward
 * through a whole text and compares each position it returns.
 */
#include "formats/csv_marks.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvelin {
namespace {

// Text made mostly of what CSV rows hold, with the marks among it.
std::string random_text(std::mt19937_64& random, std::size_t size) {
  // 0xAC and 0xA2 are the comma and the quote with the top bit set, so a search that loses that
  // bit would take them for marks.
  constexpr char kChars[] = "0123456789.,,,\",AZ-#\n\r\x80\xAC\xA2";
  std::string text(size, ' ');
  for (char& c : text) c = kChars[random() % (sizeof kChars - 1)];
  return text;
}

// Bit i stands for byte i: the text `,1"` gives bits 0 and 2, which is 5. The mask has 64 bits, so
// n must not be more than 64.
std::uint64_t marks_one_by_one(const char* p, std::size_t n, std::string_view marks = ",\"") {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (marks.find(p[i]) != std::string_view::npos) bits |= std::uint64_t{1} << i;
  return bits;
}

TEST(CsvMarks, EveryKernelFindsTheCommasAndQuotesAByteAtATimeLookFinds) {
  std::mt19937_64 random(64);
  for (int i = 0; i < 5000; ++i) {
    const std::string text = random_text(random, csv_marks::kSpan);
    const std::uint64_t expected = marks_one_by_one(text.data(), text.size());
    ASSERT_EQ((csv_marks::mark_bits_by_words<',', '"'>(text.data())), expected) << text;
    ASSERT_EQ(csv_marks::mark_bits_by_words<'\n'>(text.data()),
              marks_one_by_one(text.data(), text.size(), "\n"));
#if defined(__SSE2__)
    ASSERT_EQ((csv_marks::mark_bits_by_vectors<',', '"'>(text.data())), expected) << text;
    ASSERT_EQ(csv_marks::mark_bits_by_vectors<'\n'>(text.data()),
              marks_one_by_one(text.data(), text.size(), "\n"));
#endif
    // A shorter end marks nothing past it.
    const std::size_t n = random() % csv_marks::kSpan;
    ASSERT_EQ(csv_marks::comma_quote_bits(text.data(), text.data() + n),
              marks_one_by_one(text.data(), n));
  }
}

TEST(CsvMarks, AReaderMovingForwardIsGivenEachMarkInTurn) {
  std::mt19937_64 random(65);
  for (int i = 0; i < 500; ++i) {
    const std::string text = random_text(random, random() % 300);
    const char* const end = text.data() + text.size();
    csv_marks::CommasAndQuotes marks(text.data(), end);
    // Asked from each mark onwards, and now and then from further on, as after a quoted value.
    for (const char* p = text.data();;) {
      // With no mark left the expected answer is `end`, which also ends the loop.
      const char* expected = p;
      while (expected < end && *expected != ',' && *expected != '"') ++expected;
      ASSERT_EQ(marks.next(p), expected) << text;
      if (expected == end) break;
      // Skips up to 2 * 69 = 138 bytes, and nothing in at least one turn of three. Marks inside
      // the skipped part must not be returned afterwards.
      p = expected + 1 + random() % 3 * (random() % 70);
      // A skip past the text is brought back to its end, so the reader is also asked there, where
      // it must answer `end`.
      if (p > end) p = end;
    }
  }
}

}  // namespace
}  // namespace quorvelin
