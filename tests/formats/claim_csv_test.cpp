/*
 * Checks that claims written as text come back byte for byte, and that text which cannot be stored
 * is refused with a message naming the place and the reason. The tests go from small to large:
 * single column values first, then the fast stores and writers of the columns, compared with the
 * plain readers and writers over random bytes, and last whole CSV and record files read through
 * read_all. Results are mostly compared as the field's or claim's raw bytes, so a stray blank,
 * zero or control byte counts as a difference. The random tests use a fixed seed, so a failure
 * comes back on the next run.
 */
#include "formats/claim_csv.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "formats/claim_json.hpp"
#include "formats/claims_read_back.hpp"
#include "formats/column_values.hpp"
#include "records/claim_builder.hpp"
#include "records/hostile_claims.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::claim_bytes;
using testing::ClaimBuilder;

using testing::ReadBack;

// Reads three claims a block, so a text with more claims than that also tests what is carried from
// one block to the next, such as the claim and line counts.
ReadBack read_all(const std::string& text, ClaimFormat from) {
  return testing::read_claims_back(text, from, 3);
}

const ClaimColumn& column(std::string_view name) {
  const ClaimColumn* c = find_claim_column(name);
  // A misspelt column name ends the test with that name in the message, where a null pointer would
  // crash it.
  if (c == nullptr) throw std::invalid_argument(std::string(name));
  return *c;
}

// A claim whose column holds exactly `chars`.
ClaimRecord with_chars(std::string_view name, std::string_view chars) {
  ClaimRecord claim = ClaimBuilder().claim();
  // Copies the column's full width without looking at the length of `chars`, so a caller must pass
  // at least that many bytes, padding included.
  std::memcpy(column(name).data(claim), chars.data(), column(name).width);
  return claim;
}

TEST(ColumnValues, EachFieldKindIsWrittenAsPeopleReadItAndReadsBackToItsBytes) {
  struct Case {
    const char* column;
    std::string chars;  // the field's bytes
    std::string written;
  };
  // The column's scale places the point: 000141326 with two decimals is 1413.26, and 005500 with
  // four is 0.5500. Leading zeros go, but one digit stays before the point, and the decimals are
  // written in full.
  const Case cases[] = {
      {"hha_total_payment", "000141326", "1413.26"},
      {"hha_total_payment", "000000000", "0.00"},
      {"hha_total_payment", "999999999", "9999999.99"},
      {"hha_hrg_wgts_1", "005500", "0.5500"},
      {"hha_revenue_doll_rate_1", "000015505", "155.05"},
      {"hha_add_on_payment", "00005", "0.05"},
      {"hha_revenue_qty_cov_visits_1", "003", "3"},
      {"hha_revenue_qty_cov_visits_1", "000", "0"},
      {"hha_hrg_no_of_days_1", "060", "60"},
      {"hha_recode_digit", "1", "1"},
      {"hha_revenue_earliest_date_1", "20170310", "20170310"},  // a date stays its digits
      {"hha_revenue_earliest_date_1", "00000000", "00000000"},
      {"hha_serv_thru_date", "20170429", "20170429"},
      {"hha_rtc", "07", "07"},  // a code, not the count 7
      {"hha_claim_id", "AB 12       ", "AB 12"},
      {"hha_tob", "   ", ""},
      // Text that is not printable ASCII, or that reads as the raw form, is written raw.
      {"hha_claim_id", "AB\xE9" + std::string(9, ' '), "raw:AB\\xE9"},
      {"hha_claim_id", "A\tB\\" + std::string(8, ' '), "raw:A\\x09B\\\\"},
      {"hha_claim_id", "raw:\\x41" + std::string(4, ' '), "raw:raw:\\\\x41"},
      {"hha_claim_id", "raw" + std::string(9, ' '), "raw"},
      // Bytes that are no number: the raw form, which no number reader takes.
      {"hha_pep_days", "30.", "raw:30."},
      {"hha_revenue_qty_cov_visits_1", " 5 ", "raw: 5 "},
      {"hha_revenue_qty_cov_visits_1", std::string("\0\xFF\\", 3), "raw:\\x00\\xFF\\\\"},
      {"hha_total_payment", "1.2.3.4.5", "raw:1.2.3.4.5"},
      {"hha_revenue_earliest_date_1", "2017031\n", "raw:2017031\\x0A"},
      {"filler_36", std::string(9, '\0'), ""},
      {"filler_36", std::string("ab\0      ", 9), "raw:ab\\x00      "},
  };
  for (const Case& c : cases) {
    const ClaimRecord claim = with_chars(c.column, c.chars);
    std::string out;
    append_column_value(out, column(c.column), claim, false);
    EXPECT_EQ(out, c.written) << c.column;
    // The text is stored into a new claim, so the bytes compared below come from the text and not
    // from the claim it was written from.
    ClaimRecord back = ClaimBuilder().claim();
    std::string error;
    ASSERT_TRUE(store_column_value(column(c.column), out, back, false, error)) << out << error;
    EXPECT_EQ(column(c.column).chars(back), column(c.column).chars(claim))
        << c.column << " " << out;
  }
}

TEST(ColumnValues, NumbersAreReadWithOrWithoutTheirPointAndAnythingElseIsRefused) {
  struct Case {
    const char* column;
    const char* value;
    std::string stored;  // empty: refused
    const char* reason = "";
  };
  // A value without a point is a whole amount: "5" in a column with two decimals is stored as
  // 000000500. Zeros at either end may be more than the field has room for, as in "0001413.260",
  // but another digit that does not fit is refused and not rounded, as in "1.234".
  const Case cases[] = {
      {"hha_total_payment", "5", "000000500"},
      {"hha_total_payment", "1413.26", "000141326"},
      {"hha_total_payment", "1413.2", "000141320"},
      {"hha_total_payment", ".5", "000000050"},
      {"hha_total_payment", "0001413.260", "000141326"},  // zeros change nothing
      {"hha_revenue_qty_cov_visits_1", "003", "003"},
      {"hha_revenue_qty_cov_visits_1", "3", "003"},
      {"hha_hrg_wgts_1", "0.55", "005500"},
      {"hha_revenue_earliest_date_1", "20170310", "20170310"},
      {"hha_rtc", "7", "07"},
      {"hha_rtc", "07", "07"},
      {"hha_rtc", "123", "", "is wider"},
      {"hha_total_payment", "1.234", "", "is wider than the field (7 digits before the point, 2"},
      {"hha_total_payment", "12345678", "", "is wider"},
      {"hha_revenue_qty_cov_visits_1", "abc", "", "\"abc\" is not a number"},
      {"hha_revenue_qty_cov_visits_1", "\xEF\xBD\x81\xEF\xBD\x82", "", "is not a number"},
      {"hha_revenue_qty_cov_visits_1", "-1", "", "\"-1\" is not a number"},
      {"hha_revenue_qty_cov_visits_1", "1.5", "", "is wider"},
      {"hha_revenue_qty_cov_visits_1", ".", "", "is not a number"},
      {"hha_revenue_qty_cov_visits_1", " 3", "", "is not a number"},
      {"hha_revenue_qty_cov_visits_1", "raw:12", "", "holds 2 bytes, the field holds 3"},
      {"hha_revenue_qty_cov_visits_1", "raw:\\q12", "", "followed by \\ or xHH"},
      {"hha_tob", "3299", "", "\"3299\" is 4 characters, the field holds 3"},
      // Text takes its bytes as they come (files written before the raw form of text), or the
      // raw form, blank-padded.
      {"hha_claim_id", "AB\xC3\xA9", "AB\xC3\xA9" + std::string(8, ' ')},
      {"hha_claim_id", "raw:\\x41", "A" + std::string(11, ' ')},
      {"hha_tob", "raw:\\x00\\x01", std::string("\0\1 ", 3), ""},
      {"hha_tob", "raw:3299", "", "more than the field's 3 bytes"},
      {"filler_50", "12", "", "is not a raw value"},
  };
  for (const Case& c : cases) {
    ClaimRecord claim = ClaimBuilder().claim();
    std::string error;
    // The refusal message is searched for a part of its text, so the case pins the reason and not
    // the whole wording.
    const bool stored = store_column_value(column(c.column), c.value, claim, false, error);
    EXPECT_EQ(stored, !c.stored.empty()) << c.column << " " << c.value << ": " << error;
    if (stored)
      EXPECT_EQ(column(c.column).chars(claim), c.stored) << c.value;
    else
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.value << " gave: " << error;
  }
  // With --digits a number is the field's digit string.
  ClaimRecord claim = ClaimBuilder().claim();
  std::string error;
  // Here 15505 stands for 155.05. Read without the digits setting, the same text would be a whole
  // amount and be stored as 001550500.
  ASSERT_TRUE(store_column_value(column("hha_total_payment"), "15505", claim, true, error));
  EXPECT_EQ(column("hha_total_payment").chars(claim), "000015505");
  EXPECT_FALSE(store_column_value(column("hha_total_payment"), "155.05", claim, true, error));
}

// A row's values are stored by each column's store, which reads ahead of the value in whole
// words; whatever it stores must be what the column's reader stores, in that field alone, for
// any value among any bytes of a row.
TEST(ColumnValues, EveryColumnsStoreStoresWhatItsReaderDoes) {
  std::mt19937_64 random(2017);
  // Zeros and points are repeated to make numbers likely; the rest brings in commas, blanks, the
  // letters and escapes of the raw form, and bytes outside ASCII. The `- 1` where it is used
  // leaves out the terminating zero.
  constexpr char kChars[] = "0123456789000...,aZ raw:\\x\xC3\xA9\x7F";
  const auto check = [&](const ClaimColumn& c, bool digits) {
    const ColumnStore store = digits ? c.stores.digits : c.stores.plain;
    const ColumnReader read = digits ? c.readers.digits : c.readers.plain;
    for (int i = 0; i < 300; ++i) {
      // A value is at most 24 characters long, and the row goes on for kStoreReadAhead bytes more,
      // so a store that reads whole words past the value's end stays inside the string.
      std::string row(24 + kStoreReadAhead, ' ');
      for (char& ch : row) ch = kChars[random() % (sizeof kChars - 1)];
      // Random characters would seldom spell the prefix, so one row in four is given it.
      if (random() % 4 == 0) row.replace(0, 4, "raw:");
      const std::string_view value(row.data(), 1 + random() % 24);
      ClaimRecord by_store = ClaimBuilder().claim();
      ClaimRecord by_reader = by_store;
      std::string error;
      // A store may turn a value down, and that is no failure here. What it does accept, the
      // reader must accept too, with the same result.
      if (!store(value, c.data(by_store))) continue;
      ASSERT_TRUE(read(c, value, c.data(by_reader), error))
          << c.name << " \"" << value << "\": " << error;
      // Both claims began equal and are compared whole, so a byte written outside the column's own
      // field is caught as well.
      ASSERT_EQ(claim_bytes(by_store), claim_bytes(by_reader)) << c.name << " \"" << value << "\"";
    }
  };
  for (const auto& list : {claim_columns(), reserved_columns()})
    for (const ClaimColumn& c : list) {
      check(c, false);
      check(c, true);
    }
}

// Text as the form writes it, byte by byte: the raw form for a byte outside printable ASCII or
// a leading "raw:", and whether a CSV value quotes it or a JSON string escapes it.
std::pair<std::string, Written> text_form(std::string_view text) {
  bool raw = text.starts_with(kRawPrefix);
  bool special = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    raw = raw || c < 0x20 || c >= 0x7F;
    special = special || c == ',' || c == '"' || c == '\\';
  }
  if (!raw) return {std::string(text), special ? Written::kText : Written::kPlainText};
  // The string is first made large enough for the longest form of the text, then cut to the end
  // that write_raw returns.
  std::string out(most_value_bytes(text.size()), '\0');
  out.resize(static_cast<std::size_t>(write_raw(out.data(), text) - out.data()));
  // A raw value is kText even when no character in it is special: the text "raw:a" becomes
  // "raw:raw:a" and is still reported so.
  return {out, Written::kText};
}

// Each text and number column is written by a writer made for its width and picture, and text
// of any length a word at a time; what they write must be what the plain forms write, for any
// bytes (blank and zero fields, which the writers write at once, among them).
TEST(ColumnValues, EveryColumnsWriterWritesWhatThePlainFormsDo) {
  std::mt19937_64 random(2017);
  constexpr char kChars[] = "       0000000123456789.,\"\\aZraw:\xC3\x01\x7F\r";
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 39, so a writer that works in words meets empty text, short text and
    // remainders of many sizes.
    std::string text(random() % 40, ' ');
    for (char& c : text) c = kChars[random() % (sizeof kChars - 1)];
    // One odd byte sends the whole text to the raw form, and a long random text nearly always has
    // one. Half the texts have theirs replaced by points, so that plain text is tested at length
    // too.
    if (random() % 2 == 0)
      for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x7F || c < 0x20) c = '.';
    std::string written(most_value_bytes(text.size()), '\0');
    // text_form does not return kNumber, so a writer that forgot to set `how` would fail the
    // comparison.
    Written how = Written::kNumber;
    written.resize(
        static_cast<std::size_t>(write_text(written.data(), text, how) - written.data()));
    ASSERT_EQ(std::pair(written, how), text_form(text)) << "\"" << text << "\"";
  }
  for (const ClaimColumn& c : claim_columns()) {
    const bool number = c.form == ColumnForm::kWhole || c.form == ColumnForm::kDecimal;
    // The remaining column forms are left out, as the plain side below knows how to write text and
    // numbers alone.
    if (c.form != ColumnForm::kText && !number) continue;
    for (int i = 0; i < 300; ++i) {
      ClaimRecord claim = ClaimBuilder().claim();
      char* const chars = c.data(claim);
      // One field in four is all zeros or all blanks, one in four is all digits, and the rest are
      // mixed characters, most of them no valid number.
      const int kind = static_cast<int>(random() % 4);
      for (std::size_t j = 0; j < c.width; ++j)
        chars[j] = kind == 0   ? (number ? '0' : ' ')
                   : kind == 1 ? "0123456789"[random() % 10]
                               : kChars[random() % (sizeof kChars - 1)];
      std::string written(most_value_bytes(c.width), '\0');
      Written how = Written::kText;
      written.resize(static_cast<std::size_t>(
          write_column_value(written.data(), c, claim, false, how) - written.data()));
      std::string_view bytes(chars, c.width);
      std::pair<std::string, Written> plain;
      // The plain side is write_number with the column's scale, which reports through value_kind
      // whether the bytes were a number; if not, the value counts as text. For a text column, the
      // blanks at the end are padding and are cut before text_form sees the field.
      if (number) {
        plain.first.resize(most_value_bytes(c.width));
        ValueKind value_kind = ValueKind::kNumber;
        plain.first.resize(static_cast<std::size_t>(
            write_number(plain.first.data(), bytes, c.scale, value_kind) - plain.first.data()));
        plain.second = value_kind == ValueKind::kNumber ? Written::kNumber : Written::kText;
      } else {
        while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
        plain = text_form(bytes);
      }
      ASSERT_EQ(std::pair(written, how), plain) << c.name << " \"" << c.chars(claim) << "\"";
    }
  }
}

TEST(ClaimJson, TraceAmountsAreWrittenAsTheirExactDecimalText) {
  // The cast comes before the multiplication so that the product, about 1.2 * 10^26, is worked out
  // in Decimal::Units; it is too large for 64 bits.
  const Decimal::Units wide = static_cast<Decimal::Units>(123456789012345678ULL) * 1000000007;
  for (const Decimal& value :
       {Decimal(0, 2), Decimal(-5, 2), Decimal(141326, 2), Decimal(7, 0), Decimal(-1, 4),
        Decimal(wide, 10), Decimal(-wide, 0), Decimal(55, 4)}) {
    std::string out;
    append_json_decimal(out, value);
    EXPECT_EQ(out, value.to_string());
  }
}

TEST(ColumnValues, AMessageQuotesAValueInAtMost80CharactersWithoutItsControlBytes) {
  // The length is given because a string made from the literal alone would end at the zero byte.
  EXPECT_EQ(quoted_for_message(std::string("a\0b", 3)), "\"a\\x00b\"");
  const std::string shown = quoted_for_message(std::string(500, 'x'));
  // The limit counts characters of the value: 80 of the 500 are shown, and the three dots and two
  // quotes come on top.
  EXPECT_EQ(shown, "\"" + std::string(80, 'x') + "...\"");
}

bool ascii_lines(const std::string& text) {
  // The newline is the one control character let through; a tab, a carriage return or 0x7F fails
  // the text.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x7F || (c < 0x20 && c != '\n')) return false;
  return true;
}

// Every byte class in every kind of column, and a newline inside the record: record -> csv
// -> record gives back each byte; CSV and the JSON line are ASCII, one line a claim.
TEST(ClaimCsv, HostileRecordsComeBackByteForByte) {
  const std::vector<ClaimRecord> written = testing::hostile_claims();
  std::string csv = csv_claim_header();
  for (const ClaimRecord& claim : written) {
    append_csv_claim(csv, claim, false);
    std::string json;
    append_json_claim(json, claim, false);
    EXPECT_TRUE(nlohmann::json::accept(json)) << json;
    // The first newline found must be the last byte, which rules out a second one inside the
    // claim.
    EXPECT_TRUE(ascii_lines(json) && json.find('\n') == json.size() - 1) << json;
  }
  EXPECT_TRUE(ascii_lines(csv));
  // One line for the header and one for each claim. This holds although some fields contain a
  // newline, since the raw form writes it as \x0A.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(written.size() + 1));
  const ReadBack back = read_all(csv, ClaimFormat::kCsv);
  EXPECT_EQ(back.error, "");
  // The loop below indexes both lists by the same number, so a difference in size has to stop the
  // test here.
  ASSERT_EQ(back.claims.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(claim_bytes(back.claims[i]), claim_bytes(written[i])) << "claim " << i;
}

TEST(ClaimCsv, HeadersAndRowsAsPeopleWriteThem) {
  // One text brings together a byte order mark, header names in mixed case, a pricing_status
  // column that is no claim field and is passed over, both kinds of row end, and an empty row that
  // makes no claim.
  const ReadBack back = read_all(
      "\xEF\xBB\xBFHHA_TOB,hha_revenue_qty_cov_visits_1,Hha_Revenue_Doll_Rate_1,hha_claim_id,"
      "pricing_status\r\n"
      "329,5,155.05,,priced\r\n"
      "\r\n"
      "\"32\"\"\",012,7,\"A\r\nB\",\n",
      ClaimFormat::kCsv);
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.claims.size(), 2u);
  // The first row's claim id is empty and must leave that field as the builder makes it, so it is
  // not set here.
  ClaimBuilder expected;
  expected.set("hha_tob", "329")
      .set("hha_revenue_qty_cov_visits_1", "005")
      .set("hha_revenue_doll_rate_1", "000015505");
  EXPECT_EQ(claim_bytes(back.claims[0]), claim_bytes(expected.claim()));
  const ClaimRecord& second = back.claims[1];
  EXPECT_EQ(second.hha_tob.view(), "32\"");
  EXPECT_EQ(second.hha_revenue_data[0].hha_revenue_qty_cov_visits.view(), "012");
  EXPECT_EQ(second.hha_revenue_data[0].hha_revenue_doll_rate.view(), "000000700");
  EXPECT_EQ(second.hha_claim_id.view(), "A\r\nB        ");  // the CR inside quotes is data
}

TEST(ClaimCsv, MalformedRowsNameTheRowAndTheReason) {
  struct Case {
    std::string text;
    // Rows ahead of the faulty one are still handed over, so this is also the number of claims
    // read.
    std::size_t claims_before;
    std::string error;  // a part of the message
  };
  const std::string header = "hha_tob,hha_revenue_qty_cov_visits_1,hha_revenue_doll_rate_1\n";
  const Case cases[] = {
      {header + "329,1,1\n329,1\n", 1, "claim 2 (line 3): 2 values, the header has 3 columns"},
      {header + "329,1,1,\n", 0, "claim 1 (line 2): 4 values"},
      {header + "329,abc,1\n", 0, "claim 1 (line 2), field hha_revenue_qty_cov_visits_1: \"abc\""},
      {header + "329,1,\"1\n", 0, "the file ends inside a quoted value"},
      {header + "329,\"1\"x,1\n", 0, "characters after the closing quote"},
      {header + "329,1\"2\",1\n", 0, "holds a quote but does not begin with one"},
      {header + "329,1," + std::string(2000, '9') + "\n", 0, "longer than 1024 characters"},
      // A column that is passed over is no longer than any other.
      {"hha_tob,pricing_status\n329," + std::string(2000, 'x') + "\n", 0,
       "value 2 is longer than 1024 characters"},
      {header + "329,1,1,\"x\"\n", 0, "claim 1 (line 2): 4 values"},
      // After a quoted value the row's faults are those of the row as it was written.
      {header + "\"3,9\",1,1,\n", 0, "claim 1 (line 2): 4 values"},
      {header + "\"329\",abc,1\n", 0, "field hha_revenue_qty_cov_visits_1: \"abc\" is not"},
      {header + "\"3\"\"9\",\"1\"\n", 0, "claim 1 (line 2): 2 values"},
      // Claims and lines are counted over blocks, empty rows and line ends inside quotes.
      {header + "329,1,1\n\n\"3\n9\",1,1\r\n\r\n329,1,1\n329,1,1\n329,x,1\n", 4,
       "claim 5 (line 9), field hha_revenue_qty_cov_visits_1"},
      {header + "329,1,raw:1\n", 0, "field hha_revenue_doll_rate_1: the raw value holds 1 byte"},
      {"hha_tob,hha_bogus\n329,1\n", 0, "header (line 1): column 2 \"hha_bogus\" is not a field"},
      {"hha_tob,HHA_TOB\n", 0, "\"HHA_TOB\" is named twice"},
  };
  for (const Case& c : cases) {
    const ReadBack back = read_all(c.text, ClaimFormat::kCsv);
    EXPECT_EQ(back.claims.size(), c.claims_before) << c.text;
    EXPECT_NE(back.error.find(c.error), std::string::npos) << c.text << " gave: " << back.error;
  }
}

TEST(ClaimRecords, RecordsAreReadByLengthAndTheNewlineAfterEachIsChecked) {
  // A line is 651 bytes: a record of 650 and its newline.
  const std::string good = testing::numbered_claim(1).line();
  std::string with_newline = good;
  // A newline inside a field is data.
  with_newline[testing::claim_field_named("hha_provider_id").offset] = '\n';
  struct Case {
    std::string text;
    std::size_t claims_before;
    std::string error;
  };
  // In the third text, 649 characters and a newline fill the 650 bytes of record 2, so the byte
  // checked as its newline is the first byte of the good record behind it, a blank. Texts that
  // appear twice check two parts of the same message.
  const Case cases[] = {
      {good + with_newline, 2, ""},
      {good + good.substr(0, 650), 2, ""},  // the last newline may be missing
      {good + std::string(649, 'x') + "\n" + good, 1,
       "record 2: its 651st byte is \" \", not the newline that ends a record"},
      {good + std::string(649, 'x') + "\n" + good, 1, "a line of this file ends after 649 bytes"},
      {good.substr(0, 650) + "\r\n", 0, "this one ends in CR LF"},
      {good + good.substr(0, 300), 1, "record 2: the file ends in the middle of the record: 300"},
      {"hha_tob,hha_cbsa\n329,10180\n", 0, "record 1: the file ends in the middle"},
      {"hha_tob,hha_cbsa\n329,10180\n", 0, "looks like CSV: use --from csv"},
  };
  for (const Case& c : cases) {
    const ReadBack back = read_all(c.text, ClaimFormat::kRecord);
    EXPECT_EQ(back.claims.size(), c.claims_before) << c.error;
    if (c.error.empty()) {
      EXPECT_EQ(back.error, "");
      // The second record begins at byte 651, counted from 0, in both texts that are read without
      // an error.
      EXPECT_EQ(claim_bytes(back.claims[1]), c.text.substr(651, 650));
    } else {
      EXPECT_NE(back.error.find(c.error), std::string::npos) << back.error;
    }
  }
}

}  // namespace
}  // namespace quorvelin
