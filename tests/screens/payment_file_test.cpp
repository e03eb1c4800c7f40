// Saving the payment screen to a text file, and the wrapping of long messages.

#include "screens/payment_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "screens/terminal_keys.hpp"
#include "screens/text_wrap.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

// Read in binary so that the bytes compare exactly. A file that cannot be opened reads as an empty
// string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PaymentFile, NameCarriesTheClaimIdMadeSafeAndTheTime) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so month 11 is December and the stem ends in
  // 20261222-080509.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 22;
  when.tm_hour = 8;
  when.tm_min = 5;
  when.tm_sec = 9;
  struct Case {
    std::string id;
    const char* stem;
  };
  // Trailing blanks are dropped, while a blank inside the id, a slash, a NUL, the byte 0xff and a
  // star each become an underscore; dots stay. An id of nothing but blanks or NULs falls back to
  // "claim". The explicit length 5 keeps the NUL inside the string, which would otherwise end
  // after "a".
  const Case cases[] = {
      {"EX000000001", "quorvelin-EX000000001-20261222-080509"},
      {"AB CD      ", "quorvelin-AB_CD-20261222-080509"},
      {"../etc/x", "quorvelin-.._etc_x-20261222-080509"},
      {std::string("a\0b\xff*", 5), "quorvelin-a_b__-20261222-080509"},
      {"           ", "quorvelin-claim-20261222-080509"},
      {std::string(11, '\0'), "quorvelin-claim-20261222-080509"},
  };
  for (const Case& c : cases) EXPECT_EQ(payment_file_stem(c.id, when), c.stem) << c.id;
}

// With stem.txt taken, the first save goes to stem-2.txt. The second finds that taken as well and
// goes to stem-3.txt, so two saves within the same second, which share a stem, both survive.
TEST(PaymentFile, AnExistingFileIsNeverWrittenOver) {
  testing::TempFolder folder;
  const std::string first = folder.write("stem.txt", "earlier");
  PaymentFileResult a = save_payment_file(folder.path().string(), "stem", "one\n");
  PaymentFileResult b = save_payment_file(folder.path().string(), "stem", "two\n");
  ASSERT_TRUE(a.saved) << a.message;
  ASSERT_TRUE(b.saved) << b.message;
  EXPECT_EQ(read_file(first), "earlier");
  EXPECT_EQ(a.message, "Payment saved to:");
  EXPECT_EQ(a.path, folder.file("stem-2.txt"));
  EXPECT_EQ(read_file(folder.file("stem-2.txt")), "one\n");
  EXPECT_EQ(read_file(folder.file("stem-3.txt")), "two\n");
}

// The result still carries the path that was tried, so the screen can show it under the message,
// which ends in a colon for that purpose.
TEST(PaymentFile, AFolderThatCannotBeWrittenIsSaid) {
  testing::TempFolder folder;
  const std::string missing = folder.file("no-such-folder");
  PaymentFileResult r = save_payment_file(missing, "stem", "text");
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message,
            "The payment was not saved (No such file or directory; QUORVELIN_SAVE_DIR names the "
            "folder):");
  EXPECT_EQ(r.path, missing + "/stem.txt");
}

TEST(TextWrap, BreaksBetweenWordsAndCutsOnlyWordsLongerThanALine) {
  struct Case {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // An empty text gives no lines at all, not one empty line. Blanks at a break are swallowed, both
  // of them in "one  two". In "abcdefghij k" at width 4 the cut word leaves "ij", and the next
  // word still joins it because "ij k" is exactly 4 wide.
  const Case cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one  two", 3, {"one", "two"}},
      {"abcdefghij k", 4, {"abcd", "efgh", "ij k"}},
      {"exactly10c next", 10, {"exactly10c", "next"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.width), c.lines) << c.text;
}

// A null pointer stands for an unset variable. Text that is no number, 0 and the far too large
// 99999 fall back to 1000 ms like the unset case.
TEST(TerminalKeys, EscWaitsASecondUnlessEscdelaySaysOtherwise) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 1000}, {"250", 250}, {"abc", 1000}, {"0", 1000}, {"99999", 1000},
  };
  for (const auto& [escdelay, delay] : cases)
    EXPECT_EQ(key_reading(escdelay).alt_delay_ms, delay) << (escdelay ? escdelay : "(unset)");
  // The high bits of a first byte tell how many bytes follow: 0xE3 is 1110 0011, a three-byte
  // character, so two more. 0x81 is itself a continuation byte and starts nothing, hence 0.
  EXPECT_EQ(utf8_continuation_bytes(0xE3), 2);  // the first byte of "あ"
  EXPECT_EQ(utf8_continuation_bytes(0xC3), 1);
  EXPECT_EQ(utf8_continuation_bytes(0xF0), 3);
  EXPECT_EQ(utf8_continuation_bytes(0x81), 0);
}

// Sequences a terminal sends whatever its description says; the rest mean nothing and are
// dropped whole (they once typed "[1~" into the field).
TEST(TerminalKeys, EscapeSequencesAreReadWholeAndTheCommonOnesMapped) {
  struct Case {
    char introducer;
    const char* rest;
    SequenceKey key;
  };
  // A modifier after a semicolon does not change the key: "3;5~" is still Delete and "1;2C" still
  // Right. A lone number before a letter is not accepted, so "2A" and "1P" mean nothing. "[A"
  // after the introducer is a sequence of its own, F1, and not Up.
  const Case cases[] = {
      {'[', "1~", SequenceKey::kHome},     {'[', "H", SequenceKey::kHome},
      {'O', "H", SequenceKey::kHome},      {'[', "7~", SequenceKey::kHome},
      {'[', "4~", SequenceKey::kEnd},      {'[', "F", SequenceKey::kEnd},
      {'O', "F", SequenceKey::kEnd},       {'[', "2~", SequenceKey::kInsert},
      {'[', "3~", SequenceKey::kDelete},   {'[', "3;5~", SequenceKey::kDelete},
      {'[', "5~", SequenceKey::kPageUp},   {'[', "6~", SequenceKey::kPageDown},
      {'[', "A", SequenceKey::kUp},        {'O', "B", SequenceKey::kDown},
      {'[', "1;2C", SequenceKey::kRight},  {'[', "Z", SequenceKey::kBackTab},
      {'O', "P", SequenceKey::kF1},        {'[', "11~", SequenceKey::kF1},
      {'[', "[A", SequenceKey::kF1},       {'[', "99~", SequenceKey::kNone},
      {'[', "2A", SequenceKey::kNone},     {'[', "x~", SequenceKey::kNone},
      {'[', "", SequenceKey::kNone},       {'O', "1P", SequenceKey::kNone},
      {'[', "?1049h", SequenceKey::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sequence_key(c.introducer, c.rest), c.key) << c.introducer << c.rest;
  // Digits, semicolon and question mark keep the reader collecting; a letter or a tilde closes the
  // sequence. This is how a whole sequence is consumed even when it maps to no key.
  for (char c : std::string("0123456789;?")) EXPECT_TRUE(continues_control_sequence(c)) << c;
  for (char c : std::string("~AHZ")) EXPECT_TRUE(ends_control_sequence(c)) << c;
}

}  // namespace
}  // namespace quorvelin
