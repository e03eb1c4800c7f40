/*
 * Runs wrap_text over a table of texts and widths and compares the lines, joined into one string,
 * with the expected breaks.
 */
#include "screens/text_wrap.hpp"

#include <gtest/gtest.h>

namespace quorvelin {
namespace {

// The bar marks each break, so a case reads as one string; no case text may contain a bar itself.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "|") + line;
  return text;
}

TEST(TextWrap, BreaksAtBlanksAndLongPathsBetweenFolders) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* lines;
  };
  // The path is broken after the last slash that fits: "/srv/reference/" has 15 characters, and
  // adding "files/" would make 21, one over the width.
  const Case cases[] = {
      {"", 10, ""},
      {"   ", 10, ""},
      {"one two three", 13, "one two three"},  // exactly the width
      {"one two three", 12, "one two|three"},
      {"one  two", 4, "one|two"},
      {"status 37: /srv/reference/files/cbsa.txt is a FIFO", 20,
       "status 37:|/srv/reference/|files/cbsa.txt is a|FIFO"},
      {"abcdefghijkl", 5, "abcde|fghij|kl"},    // no '/' to break at
      {"x /abcdefghij", 5, "x|/abcd|efghi|j"},  // a '/' first in the piece is no break
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = wrap_text(c.text, c.width);
    EXPECT_EQ(joined(lines), c.lines) << c.text << " at " << c.width;
    for (const std::string& line : lines) EXPECT_LE(line.size(), c.width) << c.text;
  }
}

}  // namespace
}  // namespace quorvelin
