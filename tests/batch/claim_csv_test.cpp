/*
 * Checks the CSV and fixed-length claim readers by writing text to a temporary file and reading it
 * back until the reader stops. read_all serves both readers and returns the claims gathered so far
 * together with the error text. Good input is judged by comparing records byte for byte or field
 * by field, malformed input by the number of claims before it and a part of the message.
 */
#include "batch/claim_csv.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "batch/claim_builder.hpp"
#include "batch/claim_readers.hpp"
#include "manager/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::RecordBuilder;
using testing::TempFolder;

// Reads every claim of `text` in `format`; stops at the first malformed one.
struct ReadBack {
  std::vector<ClaimRecord> claims;
  std::string error;
};

template <typename Reader>
ReadBack read_all(const std::string& text) {
  TempFolder folder;
  const std::string path = folder.write("in", text);
  FILE* f = std::fopen(path.c_str(), "rb");
  // The reader works on the descriptor itself; nothing is read through `f`, so stdio buffering
  // takes no bytes away from it.
  LineInput input(fileno(f), 4096);
  Reader reader(input);
  ReadBack back;
  ClaimRecord claim;
  for (;;) {
    const ReadResult got = reader.next(claim, back.error);
    // End of input and a malformed claim both stop here; callers tell them apart by whether
    // `error` is empty.
    if (got != ReadResult::kClaim) break;
    back.claims.push_back(claim);
  }
  // Closes the descriptor `input` reads from, so it has to follow the loop.
  std::fclose(f);
  return back;
}

// The whole record as raw bytes, so a comparison also catches changes in fields a test does not
// name.
std::string bytes(const ClaimRecord& claim) {
  return std::string(reinterpret_cast<const char*>(&claim), sizeof(claim));
}

TEST(ClaimCsv, AWrittenRowReadsBackAsTheSameRecord) {
  std::string text = csv_output_header();
  std::vector<ClaimRecord> written;
  // Twelve values of n reach both areas, both bill types and both output codes of numbered_claim,
  // including the severity letters that need CSV quoting.
  for (int n = 0; n < 12; ++n) {
    RecordBuilder b = testing::numbered_claim(n);
    if (n == 5) b.set("hha_revenue_qty_cov_visits_2", "0 5");  // not a number: kept as is
    if (n == 6) b.set("hha_claim_id", "  lead blank");
    // The wage index and the payment text go into the row beside the claim; only the claim is
    // compared afterwards.
    HoldCbsaRecord hold;
    hold.hold_cbsa_wageind.assign_chars("008100");
    append_csv_row(text, PricedClaim{b.claim(), hold, "HHCAL170", nullptr},
                   "FINAL PAYMENT WHERE NO OUTLIER APPLIES.     ");
    written.push_back(b.claim());
  }
  const ReadBack back = read_all<CsvClaimReader>(text);
  EXPECT_EQ(back.error, "");
  ASSERT_EQ(back.claims.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(bytes(back.claims[i]), bytes(written[i])) << "claim " << i;
}

// The input opens with a UTF-8 byte order mark and mixes CR LF with LF. The blank line gives no
// claim, so two are expected.
TEST(ClaimCsv, MissingColumnsAndEmptyValuesAreStartUpValues) {
  const ReadBack back = read_all<CsvClaimReader>(
      "\xEF\xBB\xBFhha_tob,hha_revenue_qty_cov_visits_1,hha_revenue_doll_rate_1,hha_cbsa\r\n"
      "329,5,155.05,\r\n"
      "\r\n"
      "\"32\"\"\",012,7,\"1,2\"\n");
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.claims.size(), 2u);
  // The area is left unset here because its value in the first row is empty. Numbers are
  // zero-filled to the field's width and rates carry two implied decimals: 5 becomes 005, and
  // 155.05 becomes 000015505.
  RecordBuilder expected;
  expected.set("hha_tob", "329")
      .set("hha_revenue_qty_cov_visits_1", "005")
      .set("hha_revenue_doll_rate_1", "000015505");
  EXPECT_EQ(bytes(back.claims[0]), bytes(expected.claim()));
  // Inside quotes a doubled quote stands for one and a comma is data. The rate 7 has no decimals
  // and still becomes 000000700.
  const ClaimRecord& second = back.claims[1];
  EXPECT_EQ(second.hha_tob.view(), "32\"");
  EXPECT_EQ(second.hha_revenue_data[0].hha_revenue_qty_cov_visits.view(), "012");
  EXPECT_EQ(second.hha_revenue_data[0].hha_revenue_doll_rate.view(), "000000700");
  EXPECT_EQ(second.hha_cbsa.view(), "1,2  ");
}

TEST(ClaimCsv, MalformedRowsNameTheRowAndTheReason) {
  struct Case {
    std::string text;
    std::size_t claims_before;
    std::string error;  // a part of the message
  };
  const std::string header = "hha_tob,hha_revenue_qty_cov_visits_1,hha_revenue_doll_rate_1\n";
  const Case cases[] = {
      {header + "329,1,1\n329,1\n", 1, "row 2 (line 3): 2 values, the header has 3 columns"},
      {header + "329,1,1,\n", 0, "row 1 (line 2): 4 values"},
      {header + "3299,1,1\n", 0, "column hha_tob: \"3299\" is 4 characters, the field holds 3"},
      {header + "329,1000,1\n", 0, "hha_revenue_qty_cov_visits_1: \"1000\" is wider"},
      {header + "329,1,1.234\n", 0, "\"1.234\" is wider"},
      {header + "329,1,12345678.1\n", 0, "\"12345678.1\" is wider"},
      {header + "329,-1,1\n", 0, "\"-1\" is not a number"},
      {header + "329,1,\"1\n", 0, "the file ends inside a quoted value"},
      {header + "329,\"1\"x,1\n", 0, "characters after the closing quote"},
      {"hha_tob,hha_bogus\n329,1\n", 0, "header: column 2 \"hha_bogus\" is not a field"},
      {"hha_tob,hha_tob\n", 0, "column \"hha_tob\" appears twice"},
  };
  for (const Case& c : cases) {
    const ReadBack back = read_all<CsvClaimReader>(c.text);
    EXPECT_EQ(back.claims.size(), c.claims_before) << c.text;
    EXPECT_NE(back.error.find(c.error), std::string::npos) << c.text << " gave: " << back.error;
  }
}

TEST(ClaimRecords, ALineOfAnyOtherLengthIsMalformed) {
  const std::string good = testing::numbered_claim(1).line();
  struct Case {
    std::string text;
    std::size_t claims_before;
    std::string error;
  };
  // A record is 650 bytes and a newline. In the CR LF case the CR is byte 651, yet the message
  // names the line ending instead of the length. In the last case the good record after the empty
  // line is not reached, so no claim comes back.
  const Case cases[] = {
      {good + good, 2, ""},
      {good + good.substr(0, 650), 2, ""},  // the last newline may be missing
      {good + std::string(649, 'x') + "\n", 1, "record 2: 649 bytes before its newline"},
      {good + std::string(651, 'x') + "\n", 1, "record 2: longer than 650 bytes"},
      {good.substr(0, 650) + "\r\n", 0, "this one ends in CR LF"},
      {good + good.substr(0, 300), 1, "record 2: the file ends in the middle of the record: 300"},
      {"\n" + good, 0, "record 1: 0 bytes"},
  };
  for (const Case& c : cases) {
    const ReadBack back = read_all<RecordClaimReader>(c.text);
    EXPECT_EQ(back.claims.size(), c.claims_before) << c.error;
    // An empty text would be found in any message, so the good cases need an exact comparison.
    if (c.error.empty()) {
      EXPECT_EQ(back.error, "");
    } else {
      EXPECT_NE(back.error.find(c.error), std::string::npos) << back.error;
    }
  }
}

}  // namespace
}  // namespace quorvelin
