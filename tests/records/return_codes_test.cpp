// The one table of return codes: the status of every code the system sets, written here from
// the pricing rules rather than read from the table, and the documents that list the table.

#include "records/return_codes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/messages.hpp"

namespace quorvelin {
namespace {

constexpr PricingStatus kPriced = PricingStatus::kPriced;
constexpr PricingStatus kRejected = PricingStatus::kRejected;
constexpr PricingStatus kUnknown = PricingStatus::kUnknown;

struct Expected {
  const char* code;
  PricingStatus status;
  bool own_message;  // the message table holds a text for it
};

// Set by the driver: 10, 40, 75, 70, 85, 30, 25, 80; by the calculator's edits: 40, 70, 85,
// 15, 10; initial payments 03, 04, 05 and 35; the final-claim edits 20 and 16; per-visit
// payments 06 and 14; case-mix payments 00, 01, 02, 07, 08, 09, 11, 12, 13, which all mean a
// payment was made (07 and 08 several entries, 12 and 13 a partial episode of several).
constexpr Expected kExpected[] = {
    {"00", kPriced, true},    {"01", kPriced, true},   {"02", kPriced, true},
    {"03", kPriced, true},    {"04", kPriced, true},   {"05", kPriced, true},
    {"06", kPriced, true},    {"07", kPriced, false},  {"08", kPriced, false},
    {"09", kPriced, true},    {"10", kRejected, true}, {"11", kPriced, true},
    {"12", kPriced, false},   {"13", kPriced, false},  {"14", kPriced, true},
    {"15", kRejected, false}, {"16", kRejected, true}, {"20", kRejected, true},
    {"25", kRejected, true},  {"30", kRejected, true}, {"35", kRejected, true},
    {"40", kRejected, true},  {"70", kRejected, true}, {"75", kRejected, false},
    {"80", kRejected, true},  {"85", kRejected, true},
};

Unsigned<2> rtc(const char* code) {
  return Unsigned<2>{{code[0], code[1]}};
}

TEST(ReturnCodes, EveryCodeTheSystemSetsHasItsOneStatus) {
  ASSERT_EQ(return_codes().size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    const Expected& e = kExpected[i];
    EXPECT_EQ(std::string(return_codes()[i].code), e.code);
    EXPECT_EQ(return_code_status(rtc(e.code)), e.status) << e.code;
    const std::string_view message = return_code_text(rtc(e.code));
    EXPECT_EQ(message == kUndefinedCodeText, !e.own_message) << e.code << ": " << message;
    EXPECT_FALSE(return_codes()[i].when.empty()) << e.code;
  }
}

TEST(ReturnCodes, ACodeTheTableDoesNotHoldIsUnknown) {
  // 17 and 99 as an older-period module may set them; the others are not two digits.
  for (const char* code : {"17", "99", "A1", " 7", "7 ", "\x80\x80"}) {
    EXPECT_EQ(return_code_status(rtc(code)), kUnknown) << code;
    EXPECT_EQ(find_return_code(rtc(code)), nullptr) << code;
    // "A1" is no 11: its low bits are never read as a paid code's message.
    EXPECT_EQ(return_code_text(rtc(code)), kUndefinedCodeText) << code;
  }
  EXPECT_EQ(pricing_status_name(kUnknown), "unknown");
}

std::string slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string shown_text(const ReturnCode& code) {
  return std::string(code.message == kUndefinedCodeText ? code.when : code.message);
}

TEST(ReturnCodes, TheReadmeTableListsEveryCodeWithItsStatusAndMessage) {
  const std::string readme = slurp(std::string(QUORVELIN_SOURCE_DIR) + "/README.md");
  for (const ReturnCode& code : return_codes()) {
    const std::string row = "| " + std::string(code.code) + " | " +
                            std::string(pricing_status_name(code.status)) + " | " +
                            std::string(code.message) + " | " + std::string(code.when) + " |";
    EXPECT_NE(readme.find(row), std::string::npos) << row;
  }
  EXPECT_NE(readme.find("| other | unknown | " + std::string(kUndefinedCodeText) + " |"),
            std::string::npos);
}

// The help screen's lines are data in the panel file: "  07 priced   full episode, ...", a
// text too long for its line going on at the same indent.
TEST(ReturnCodes, TheHelpScreenListsEveryCodeWithItsStatus) {
  std::ifstream panels(std::string(QUORVELIN_SOURCE_DIR) + "/data/HH_QUORVELIN.pan");
  std::vector<std::string> lines;
  for (std::string line; std::getline(panels, line);)
    if (line.starts_with("line \"")) lines.push_back(line.substr(6, line.size() - 7));
  for (const ReturnCode& code : return_codes()) {
    std::string head =
        "  " + std::string(code.code) + " " + std::string(pricing_status_name(code.status));
    head.resize(14, ' ');
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].starts_with(head)) continue;
      text = lines[i].substr(head.size());
      for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with(std::string(14, ' '));
           ++j)
        text += " " + lines[j].substr(14);
    }
    EXPECT_EQ(text, shown_text(code)) << code.code;
  }
}

}  // namespace
}  // namespace quorvelin
