// The manager's action loop driven through the script back end: which screens appear, when the
// tables are loaded, when the claim is priced, and what the run ends with.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "records/bill_types.hpp"
#include "records/messages.hpp"
#include "screens/script_fixture.hpp"
#include "tables/file_digest.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::kTypedClaim;
using testing::panel_field;
using testing::ScriptRun;
using testing::trimmed;

TEST(ManagerFlow, WelcomeLeftWithExitStillLoadsTablesAndShowsNoOtherScreen) {
  ScriptRun run("key Alt+X\nfinal 7\n");
  run.run();
  EXPECT_EQ(run.panels(), "WELCOME");
  EXPECT_EQ(run.loads, 1);
  // Tells the order of events apart from their number: one conversation had already taken place
  // when the loader ran. A load before the welcome screen would give 0 here while the count of
  // loads stayed 1.
  EXPECT_EQ(run.conversations_before_load, 1);  // after the welcome screen
  EXPECT_EQ(run.areas->claim.hha_outputs.hha_rtc.view(), "00");
  EXPECT_EQ(run.pricings, 0);
  // The whole call list is compared, so a second screen opened after the exit would show up here
  // even if it were closed again at once.
  EXPECT_EQ(run.back_end->calls(), (std::vector<std::string>{"open WELCOME", "close", "final"}));
  EXPECT_EQ(run.result, 7);  // the final close's result is the exit status
}

TEST(ManagerFlow, WelcomeLeftWithClaimShowsClaimEntryAfterTheLoad) {
  ScriptRun run("key Alt+E\nkey Alt+X\n");
  run.run();
  EXPECT_EQ(run.panels(), "WELCOME CLAIM");
  EXPECT_EQ(run.loads, 1);
  EXPECT_EQ(run.conversations_before_load, 1);
  EXPECT_TRUE(run.conversations()[1].first_display);
  EXPECT_EQ(run.result, 0);
}

TEST(ManagerFlow, EscOnWelcomeLeavesABlankWordServedAsClaim) {
  ScriptRun run("key Esc\nkey Alt+X\n");
  run.run();
  EXPECT_EQ(run.panels(), "WELCOME CLAIM");
  EXPECT_EQ(run.loads, 1);
}

TEST(ManagerFlow, WindowClosedOnAnyScreenEndsTheRun) {
  // The window is closed on the welcome, claim and payment screens in turn. The last script is
  // empty: running out of events must end the run in the same way, with the tables loaded once and
  // the final close as the last call.
  for (const char* events :
       {"key closed\n", "key Alt+E\nkey closed\n", "key Alt+E\nkey Alt+S\nkey closed\n", ""}) {
    ScriptRun run(events);
    run.run();
    EXPECT_EQ(run.back_end->calls().back(), "final") << events;
    EXPECT_EQ(run.loads, 1) << events;
  }
}

TEST(ManagerFlow, TypedClaimIsCopiedPricedAndShown) {
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim + "key Alt+S\nkey Alt+X\n");
  // Takes the place of the driver's result. The amount is written as raw digits with two implied
  // decimals, so 000304344 means 3043.44; the screen checks below expect those same nine digits.
  run.pricing = [](ManagerAreas& a) {
    a.claim.set_rtc("00");
    a.claim.hha_outputs.hha_total_payment.assign_chars("000304344");
  };
  run.run();
  // The panel list and the number of pricings are asserted, not merely expected, because the code
  // below indexes priced[0] and conversations()[2] and would read past the end if the run had
  // stopped early.
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT");
  ASSERT_EQ(run.pricings, 1);
  const ClaimRecord& c = run.priced[0];
  struct Expect {
    const char* field;
    const char* value;
  };
  // The right-hand values are what the record holds after the copy from the screen. Short numbers
  // are filled with zeros from the left (45 becomes 045), while a number left blank keeps its
  // blanks except in the last place, giving "  0". Text is padded with blanks on the right.
  const Expect expected[] = {
      {"hha_claim_id", "CLAIM000017 "},  // 11 typed characters, the 12th a blank
      {"hha_provider_id", "123456"},
      {"hha_tob", "329"},
      {"hha_serv_from_date", "20170101"},
      {"hha_serv_thru_date", "20170301"},
      {"hha_admit_date", "20170101"},
      {"hha_cbsa", "10180"},
      {"hha_pep_indicator", "N"},
      {"hha_init_pay_indicator", "0"},
      {"hha_episode_timing", "1"},
      {"hha_recode_digit", "1"},
      {"hha_severity_letters", "ABCDEFGH"},
      {"hha_hrg_input_code_1", "1AFKS"},
      {"hha_hrg_no_of_days_1", "045"},  // typed 45
      {"hha_revenue_qty_cov_visits_1", "007"},
      {"hha_revenue_qty_outl_units_1", "00123"},  // typed 123
      {"hha_revenue_earliest_date_1", "20170105"},
      {"hha_revenue_qty_cov_visits_2", "  0"},  // left blank: only the last place is forced
      {"hha_revenue_qty_cov_visits_3", "  0"},
      {"hha_revenue_qty_cov_visits_4", "012"},
      {"hha_revenue_earliest_date_2", "00000000"},  // no such field on the screen
      {"hha_revenue_code_1", "0420"},
      {"hha_revenue_code_2", "0430"},
      {"hha_revenue_code_3", "0440"},
      {"hha_revenue_code_4", "0550"},
      {"hha_revenue_code_5", "0560"},
      {"hha_revenue_code_6", "0570"},
      {"hha_pep_days", "000"},
  };
  for (const Expect& e : expected) EXPECT_EQ(testing::field(c, e.field), e.value) << e.field;

  // Conversations are numbered from 0 in the order of the panel list, so 0 is WELCOME, 1 is CLAIM
  // and 2 is PMT. The other tests of this kind count in the same way.
  const auto& pmt = run.conversations()[2];
  EXPECT_TRUE(pmt.first_display);
  EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "return_message")),
            "FINAL PAYMENT WHERE NO OUTLIER APPLIES.");
  EXPECT_EQ(panel_field(pmt, "PMT", "rtc"), "00");
  EXPECT_EQ(panel_field(pmt, "PMT", "total_payment"), "000304344");
  // The days come back as typed, in two places, although the record holds 045. The bill type below
  // is compared untrimmed, which pins its five-column field with two trailing blanks.
  EXPECT_EQ(panel_field(pmt, "PMT", "hrg_no_of_days"), "45");
  EXPECT_EQ(panel_field(pmt, "PMT", "claim_id"), "CLAIM000017");
  EXPECT_EQ(panel_field(pmt, "PMT", "tob"), "329  ");
  EXPECT_EQ(panel_field(pmt, "PMT", "outl_units_1"), "00123");
}

TEST(ManagerFlow, EscOnPaymentPricesTheSameClaimAgain) {
  // No claim screen comes between the two pricings: Esc on the payment screen leads straight to
  // another pricing, hence PMT twice in the panel list.
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim + "key Alt+S\nkey Esc\nkey Alt+X\n");
  run.run();
  EXPECT_EQ(run.panels(), "WELCOME CLAIM PMT PMT");
  ASSERT_EQ(run.pricings, 2);
  // Compares the record's bytes as a whole, so a result of the first pricing that leaked into the
  // input of the second would be caught whichever field it was in.
  EXPECT_EQ(std::memcmp(&run.priced[0], &run.priced[1], sizeof(ClaimRecord)), 0);
  EXPECT_TRUE(run.conversations()[3].first_display);
  EXPECT_EQ(run.conversations()[2].values, run.conversations()[3].values);
}

TEST(ManagerFlow, AltEReturnsToTheClaimWithTheTypedValues) {
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim +
                "key Alt+S\nkey Alt+E\nkey Alt+S\nkey Alt+X\n");
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT CLAIM PMT");
  const auto& again = run.conversations()[3];
  EXPECT_TRUE(again.first_display);
  EXPECT_EQ(panel_field(again, "CLAIM", "tob"), "329");
  EXPECT_EQ(panel_field(again, "CLAIM", "hrg_no_of_days"), "45");
  EXPECT_EQ(panel_field(again, "CLAIM", "visits_1"), "007");
  // The record holds "  0" for this blank field, but the claim screen still shows three blanks.
  // The forced zero must stay out of the screen's values, or a field the user left empty would
  // come back looking typed.
  EXPECT_EQ(panel_field(again, "CLAIM", "visits_2"), "   ");
  ASSERT_EQ(run.pricings, 2);
  EXPECT_EQ(std::memcmp(&run.priced[0], &run.priced[1], sizeof(ClaimRecord)), 0);
}

TEST(ManagerFlow, AltCClearsTheClaimScreenAndTheConversationGoesOn) {
  ScriptRun run("key Alt+E\nset tob 329\nset visits_1 3\nkey Alt+C\nkey Alt+S\nkey Alt+X\n");
  run.run();
  // The dash stands for the same claim screen going on after the clear, which is why first_display
  // is false for conversation 2 and the payment screen is conversation 3.
  ASSERT_EQ(run.panels(), "WELCOME CLAIM - PMT");
  const auto& cleared = run.conversations()[2];
  EXPECT_FALSE(cleared.first_display);
  // A cleared screen holds NUL characters, not blanks, over its full length of 1025. The
  // comparison therefore also pins the size of the claim panel's value area.
  EXPECT_EQ(cleared.values, std::string(1025, '\0'));
  // What was priced is what stood on the screen after the clear: nothing.
  EXPECT_EQ(testing::field(run.priced[0], "hha_tob"), "   ");
  // The visits typed before the clear are gone: an emptied number gets the same "  0" as one that
  // was left blank from the start.
  EXPECT_EQ(testing::field(run.priced[0], "hha_revenue_qty_cov_visits_1"), "  0");
}

// One row of the payment screen table: a change made to the areas in place of pricing, the name of
// a field on the payment panel, and the text that field must then show once its outer blanks are
// trimmed.
struct PaymentCase {
  const char* name;
  std::function<void(ManagerAreas&)> pricing;
  const char* field;
  const char* shown;
};

TEST(ManagerFlow, PaymentScreenShowsTheResultsAsTheRecordHoldsThem) {
  // In the last row '{' is 0x7B in ASCII and the expected ';' is 0x3B: the low four bits stay and
  // the upper ones become 3. A blank, 0x20, becomes '0', 0x30, in the same way, which agrees with
  // the "  0" seen for numbers left blank.
  const PaymentCase cases[] = {
      {"return code 30 with the driver's reset wage index",
       [](ManagerAreas& a) { a.claim.set_rtc("30"); }, "rtc", "30"},
      {"return code 30 message", [](ManagerAreas& a) { a.claim.set_rtc("30"); }, "return_message",
       "INVALID MSA CODE ."},
      {"wage index of a reset hold record", [](ManagerAreas& a) { a.claim.set_rtc("30"); },
       "wage_index", "000000"},
      {"rate of 12345.67 shows its last six digits",
       [](ManagerAreas& a) {
         // Without its point the amount is 1234567. The screen field has six places and takes them
         // from the right, so the leading 1 is dropped and 234567 is shown.
         a.claim.hha_revenue_data[0].hha_revenue_doll_rate.store(Decimal::parse("12345.67"));
       },
       "rate_1", "234567"},
      {"undefined return code", [](ManagerAreas& a) { a.claim.set_rtc("15"); }, "return_message",
       "An undefined payment code was generated."},
      {"wage index used",
       [](ManagerAreas& a) { a.hold_cbsa.hold_cbsa_wageind.assign_chars("010234"); }, "wage_index",
       "010234"},
      {"add-on amount of line 3",
       [](ManagerAreas& a) {
         // Revenue lines count from 0 in the record and from 1 on the screen, so index 2 feeds
         // add_on_3. The amount 88.81 fills the six places as 008881.
         a.claim.hha_revenue_data[2].hha_revenue_add_on_visit_amt.store(Decimal::parse("88.81"));
       },
       "add_on_3", "008881"},
      {"weight",
       [](ManagerAreas& a) { a.claim.hha_hrg_data[0].hha_hrg_wgts.assign_chars("012345"); },
       "hrg_wgts", "012345"},
      {"therapy visits, positions 3 to 5",
       [](ManagerAreas& a) { a.claim.hha_outputs.hha_therapy_visits.assign_chars("00017"); },
       "therapy_visits", "017"},
      {"a sign-carrying last digit is forced to a plain digit",
       [](ManagerAreas& a) { a.claim.hha_outputs.hha_outlier_payment.assign_chars("00001234{"); },
       "outlier_payment", "00001234;"},
  };
  for (const PaymentCase& c : cases) {
    // A fresh run for every row keeps the changes of one case from reaching the next. The typed
    // claim is the same throughout, so a difference on the screen comes from the row's own change.
    ScriptRun run(std::string("key Alt+E\n") + kTypedClaim + "key Alt+S\nkey Alt+X\n");
    run.pricing = c.pricing;
    run.run();
    ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT") << c.name;
    EXPECT_EQ(trimmed(panel_field(run.conversations()[2], "PMT", c.field)), c.shown) << c.name;
  }
}

TEST(ManagerFlow, PaymentScreenFillsNothingElse) {
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim + "key Alt+S\nkey Alt+X\n");
  run.run();
  std::string area = run.conversations()[2].values;
  const PanelDef* pmt = testing::shipped_panels().find("PMT");
  // Overwrites each field the panel defines with as many NULs as it is wide. The length of the
  // area does not change, so the offsets of the later fields stay valid, and whatever is left that
  // is not NUL was written outside the fields.
  for (const PanelField& f : pmt->fields) area.replace(f.offset, f.width, f.width, '\0');
  EXPECT_EQ(area, std::string(1874, '\0'));
}

// Fills one file's error block as a failed load would and raises its flag. The index goes straight
// into errors.files, so it must be one of the file slots; the tests use 0 for the CBSA file and 1
// for the HRG file.
void record_error(FileErrors& errors, int file, const char* label, const char* status,
                  const char* text) {
  FileErrorBlock& block = errors.files[file];
  block.wk_file_error_label.assign(label);
  block.wk_file_error_status.assign(status);
  block.wk_file_error_text.assign(text);
  block.wk_file_error_flag.assign("Y");
}

// The notice lines of a claim-screen conversation, joined where they were wrapped.
std::string notice_text(const ConversationRecord& c) {
  std::string text;
  for (const char* line : {"notice_1", "notice_2", "notice_3"}) {
    // Also checks that no line is wider than 78 columns. Empty lines add no bar, so a single-line
    // notice comes back without one and a claim screen without notices gives an empty string.
    const std::string shown = trimmed(panel_field(c, "CLAIM", line));
    EXPECT_LE(shown.size(), 78u);
    if (!shown.empty()) text += (text.empty() ? "" : "|") + shown;
  }
  return text;
}

// Errors and a warning name their file's label and path and keep the whole message, wrapped
// over the lines (they were once cut at 78 columns, without the path).
// A failed table was named only until the first pricing; every claim after it came back
// "INVALID MSA CODE ." as if the claim were wrong.
TEST(ManagerFlow, LoadErrorsStayOnTheClaimAndPaymentScreensAtEveryPricing) {
  ScriptRun run("key Alt+E\nkey Alt+C\nkey Alt+S\nkey Alt+E\nkey Alt+S\nkey Alt+E\nkey Alt+X\n");
  // The first file has both an error block and a reason in the load record, and its notice must
  // combine the two. The third has no error block: its notice can come only from the load record,
  // whose entry count is 0. The second file is left alone and must produce no line.
  run.loading = [](FileErrors& errors, ReferenceLoad& load) {
    record_error(errors, 0, "CBSA File", "37",
                 "File cannot be opened with the specified open mode.");
    load.files[0] = {"CBSA File", "/srv/ref/cbsa",
                     false,       0,
                     0,           "The file is a FIFO (named pipe), not a regular file."};
    load.files[2] = {"REV File", "/srv/ref/rev.txt", true, 0, 0, ""};
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM - PMT CLAIM PMT CLAIM");
  // The panel list gives the positions: 1 is the claim screen, 2 the same screen after Alt+C, 4
  // and 6 the returns to it. The payment screens are 3 and 5 and are checked separately below.
  for (int n : {1, 2, 4, 6}) {  // the first showing, after a clear, after each pricing
    EXPECT_EQ(notice_text(run.conversations()[static_cast<std::size_t>(n)]),
              "CBSA File /srv/ref/cbsa: status 37: File cannot be opened with the specified|"
              "open mode. The file is a FIFO (named pipe), not a regular file.|"
              "REV File /srv/ref/rev.txt: no entries loaded: the file is empty.")
        << n;
  }
  for (int n : {3, 5}) {
    const ConversationRecord& pmt = run.conversations()[static_cast<std::size_t>(n)];
    // The return code's message stays its own text; each table has a line of its own.
    EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "return_message")),
              "FINAL PAYMENT WHERE NO OUTLIER APPLIES.");
    // The payment screen uses a shorter wording than the claim screen, so that each table fits on
    // one line: the state first, then the path, without the status or the reason.
    EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "message_2")), "CBSA File not loaded: /srv/ref/cbsa");
    EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "message_3")),
              "REV File has no entries: /srv/ref/rev.txt");
  }
}

TEST(ManagerFlow, LoadMessagesBeyondTheNoticeLinesSayWhereToReadThemAll) {
  ScriptRun run("key Alt+E\nkey Alt+X\n");
  run.loading = [](FileErrors& errors, ReferenceLoad& load) {
    record_error(errors, 0, "CBSA File", "35", "File cannot be opened because it does not exist.");
    record_error(errors, 1, "HRG File", "35", "File cannot be opened because it does not exist.");
    // The label with its blank (10), this path (62) and the colon make 73 characters. Adding "
    // status" would give 80, past the 78 columns, so the first message breaks after the colon and
    // fills two lines. One line is left for the second message, and the pointer to the full list
    // takes it.
    load.files[0].path = "/a/folder/whose/name/is/long/enough/to/wrap/the/line/CBSAX.txt";
    load.files[1].path = "/a/folder/whose/name/is/long/enough/to/wrap/the/line/HRG.txt";
  };
  run.run();
  const std::string text = notice_text(run.conversations()[1]);
  EXPECT_TRUE(
      text.starts_with("CBSA File /a/folder/whose/name/is/long/enough/to/wrap/the/line/"
                       "CBSAX.txt:|status 35: File cannot be opened because it does not "
                       "exist.|More"))
      << text;
  EXPECT_TRUE(
      text.ends_with("|More load messages than fit here: quorvelin price </dev/null "
                     "lists them."))
      << text;
}

TEST(ManagerFlow, OneLoadMessageBeyondTheNoticeLinesSaysItGoesOn) {
  ScriptRun run("key Alt+E\nkey Alt+X\n");
  run.loading = [](FileErrors& errors, ReferenceLoad& load) {
    record_error(errors, 0, "CBSA File", "35", "File cannot be opened because it does not exist.");
    // The path is one word of 211 characters, longer than a whole line. It therefore starts on the
    // second line, leaving the label alone on the first, and cannot be finished there; the third
    // line says where to read the rest.
    load.files[0].path = "/" + std::string(200, 'f') + "/CBSAX.txt";
  };
  run.run();
  const std::string text = notice_text(run.conversations()[1]);
  EXPECT_TRUE(text.starts_with("CBSA File|/fff")) << text;
  EXPECT_TRUE(text.ends_with("|The message goes on: quorvelin price </dev/null shows it whole."))
      << text;
}

TEST(ManagerFlow, MissingOlderCalculatorShowsWhyAndNoAmounts) {
  ScriptRun run(
      "key Alt+E\nset serv_thru_date 20150630\nkey Alt+S\nkey Alt+D\nkey Esc\nkey Alt+X\n");
  // Sets the driver's outcome directly, so no module is looked for. The text starts in lower case
  // and has no full stop; the screen is expected to put "The " before it and a full stop after it.
  run.outcome = DriverOutcome{
      "HHCAL150", true,
      "calculator HHCAL150 for through date 20150630 could not be called: cannot load "
      "/opt/hh/HHCAL150.so: cannot open shared object file: No such file or directory"};
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT DETAILS PMT");
  const auto& pmt = run.conversations()[2];
  // The message is longer than its line; it was cut at 80 characters.
  const std::string whole =
      "The calculator HHCAL150 for through date 20150630 could not be called: cannot load "
      "/opt/hh/HHCAL150.so: cannot open shared object file: No such file or directory.";
  // Joining the three message lines with single blanks must give back the whole sentence. This
  // works because the wrapping replaces one blank at each break; a lost or doubled word would make
  // the comparison fail.
  EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "return_message")) + " " +
                trimmed(panel_field(pmt, "PMT", "message_2")) + " " +
                trimmed(panel_field(pmt, "PMT", "message_3")),
            whole);
  std::string details;
  // The lines are joined with nothing between them, so a phrase searched for below is found only
  // if it stands within one line of the details view.
  for (int i = 1; i <= 18; ++i)
    details += trimmed(panel_field(run.conversations()[3], "DETAILS", "line_" + std::to_string(i)));
  EXPECT_NE(details.find("No calculator priced this claim (through date 20150630), so there is"),
            std::string::npos)
      << details;
  EXPECT_NE(details.find("file or directory."), std::string::npos) << details;
  // No return code of its own, and none of the earlier claim's figures.
  EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "rtc")), "");
  // Amounts show as zeros at full width, not as blanks, while the return code above is blank. The
  // typed through date must still be there, since it is input and not a result.
  for (const char* field : {"total_payment", "hrg_pay"})
    EXPECT_EQ(panel_field(pmt, "PMT", field), "000000000") << field;
  EXPECT_EQ(panel_field(pmt, "PMT", "serv_thru_date"), "20150630");
  // The message comes first after the version and the files.
  EXPECT_NE(panel_field(run.conversations()[3], "DETAILS", "line_6").find("No calculator"),
            std::string::npos);
}

TEST(ManagerFlow, AltDShowsHowThePaymentWasComputedAndEscReturns) {
  // Leaves the details view once with Enter and once with Esc. Both must lead back to the payment
  // screen, so the panel list shows DETAILS and PMT twice in turn.
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim +
                "key Alt+S\nkey Alt+D\nkey Enter\nkey Alt+D\nkey Esc\nkey Alt+X\n");
  run.pricing = [](ManagerAreas& a) {
    // The figures agree with one another, which makes the view easy to check by hand: 2883.72 +
    // 770.16 + 53.47 = 3707.35 for the entry, 6085.35 - 5685.12 = 400.23 for the excess, and 0.8
    // of that, 320.184, gives the outlier 320.18.
    PricingTrace& t = a.trace;
    t.path = PricingPath::kCaseMix;
    t.wage_index = Decimal::parse("1.0234");
    t.episode_rate = Decimal::parse("2989.97");
    EntryTrace& entry = t.entries[0];
    entry.priced = true;
    entry.weighted_amount = Decimal::parse("3587.96");
    entry.labor_amount = Decimal::parse("2883.72");
    entry.nonlabor_amount = Decimal::parse("770.16");
    entry.supply_amount = Decimal::parse("53.47");
    entry.proportion = Decimal::parse("1.000000");
    entry.payment = Decimal::parse("3707.35");
    t.outlier.computed = true;
    t.outlier.threshold = Decimal::parse("5685.12");
    t.outlier.imputed_cost[0] = Decimal::parse("1085.35");
    t.outlier.imputed_cost_total = Decimal::parse("6085.35");
    t.outlier.excess = Decimal::parse("400.23");
    t.outlier.outlier_amount = Decimal::parse("320.18");
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT DETAILS PMT DETAILS PMT");
  EXPECT_FALSE(run.conversations()[4].first_display);  // the same payment screen goes on
  std::string text;
  // The line feed after each line keeps a figure from being found by accident across the end of
  // one line and the start of the next.
  for (std::size_t i = 1; i <= 18; ++i)
    text +=
        trimmed(panel_field(run.conversations()[3], "DETAILS", "line_" + std::to_string(i))) + "\n";
  for (const char* shown :
       {"case-mix", "Wage index 1.0234", "episode rate 2989.97", "3587.96", "2883.72", "770.16",
        "53.47", "1.000000", "3707.35", "5685.12", "1085.35", "6085.35", "400.23", "320.18"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

}  // namespace
}  // namespace quorvelin

namespace quorvelin {
namespace {

using testing::field;
using testing::panel_field;
using testing::ScriptRun;
using testing::trimmed;

// The first example claim of data/example-claims.csv, typed on the claim screen with the bill
// type in lower case.
const char* kFirstExampleClaim =
    "set claim_id EX000000001\n"
    "set provider_id 100001\n"
    "set tob 32g\n"
    "set pep_indicator N\n"
    "set init_pay_indicator 0\n"
    "set cbsa 10180\n"
    "set serv_from_date 20170301\n"
    "set serv_thru_date 20170429\n"
    "set admit_date 20170301\n"
    "set med_review_indicator N\n"
    "set hrg_input_code 1AFKS\n"
    "set hrg_no_of_days 60\n"
    "set episode_timing 0\n"
    "set recode_digit 1\n"
    "set severity_letters ABCDEFGH\n"
    "set visits_1 3\n"
    "set outl_units_1 0\n"
    "set visits_2 1\n"
    "set visits_3 1\n"
    "set visits_4 5\n"
    "set outl_units_4 0\n"
    "set visits_5 1\n"
    "set visits_6 1\n";

// The real loader on the default reference files and the real driver.
struct DefaultDataRun : ScriptRun {
  // These members are set up after the ScriptRun base and before the constructor body. That is
  // early enough, because the tables are not read until run() is called. They live as long as the
  // run object, so the paths hold for the whole test.
  testing::ScopedEnv cbsa{"CBSAXFILE", std::string(QUORVELIN_SOURCE_DIR) + "/data/CBSAX.txt"};
  testing::ScopedEnv hrg{"HRGFILE", std::string(QUORVELIN_SOURCE_DIR) + "/data/HRG.txt"};
  testing::ScopedEnv rev{"REVFILE", std::string(QUORVELIN_SOURCE_DIR) + "/data/REV.txt"};

  // Puts the default steps in place of those the base set up. Tests built on this type therefore
  // judge a run by its screens, through payments(), and not by the pricing hooks and counters of
  // ScriptRun.
  explicit DefaultDataRun(const std::string& events) : ScriptRun(events) { steps = ManagerSteps{}; }

  // The payment conversations, in order.
  std::vector<ConversationRecord> payments() const {
    // Skips a payment screen that merely goes on after the details view, so WELCOME CLAIM PMT
    // DETAILS PMT gives one payment, not two. One entry thus stands for one pricing in the tests
    // below.
    std::vector<ConversationRecord> shown;
    for (const ConversationRecord& c : conversations())
      if (c.panel == "PMT" && c.first_display) shown.push_back(c);
    return shown;
  }
};

TEST(ManagerFlow, EveryBillTypeReachesTheRecordAsTyped) {
  // The type of bill was a number field: 32G became 032 and the claim was refused with 10.
  std::vector<std::string_view> types(kFinalClaimBillTypes.begin(), kFinalClaimBillTypes.end());
  types.insert(types.end(), kInitialPaymentBillTypes.begin(), kInitialPaymentBillTypes.end());
  for (std::string_view tob : types) {
    std::string typed(tob);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF. Digits pass unchanged, so 32G is typed as 32g and must reach the record as 32G
    // again.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ScriptRun run("key Alt+E\nset tob " + typed + "\nkey Alt+S\nkey Alt+X\n");
    run.run();
    ASSERT_EQ(run.pricings, 1) << tob;
    EXPECT_EQ(field(run.priced[0], "hha_tob"), tob);
  }
}

TEST(ManagerFlow, FirstExampleClaimWithBillType32GPricesOnTheDefaultData) {
  DefaultDataRun run(std::string("key Alt+E\n") + kFirstExampleClaim + "key Alt+S\nkey Alt+X\n");
  run.run();
  const std::vector<ConversationRecord> payments = run.payments();
  ASSERT_EQ(payments.size(), 1u);
  const ConversationRecord& pmt = payments[0];
  EXPECT_EQ(panel_field(pmt, "PMT", "tob"), "32G  ");
  EXPECT_EQ(panel_field(pmt, "PMT", "rtc"), "00");
  // With two implied decimals this is 1413.26. The total equals the HRG payment in the next check,
  // so nothing was added for an outlier, which agrees with return code 00.
  EXPECT_EQ(panel_field(pmt, "PMT", "total_payment"), "000141326");
  EXPECT_EQ(panel_field(pmt, "PMT", "hrg_pay"), "000141326");
}

TEST(ManagerFlow, ClaimStoppedByTheDriverShowsNoneOfTheEarlierClaimsFigures) {
  // The record kept the earlier claim's group, weight, payment and costs when the driver
  // stopped the next claim; the screen showed them beside "Return code 30". Every computed
  // field now starts from its start-up value, which the screen shows as the record holds it.
  DefaultDataRun run(std::string("key Alt+E\n") + kFirstExampleClaim +
                     "key Alt+S\nkey Alt+E\nset cbsa 00001\nkey Alt+S\nkey Alt+E\nkey Alt+C\n"
                     "key Alt+S\nkey Alt+D\nkey Esc\nkey Alt+X\n");
  run.run();
  const std::vector<ConversationRecord> payments = run.payments();
  // Three pricings in one run: the example claim, the same claim with CBSA 00001, and the screen
  // emptied with Alt+C. The first must succeed, otherwise there would be no earlier figures that
  // could show up in the other two.
  ASSERT_EQ(payments.size(), 3u);
  EXPECT_EQ(panel_field(payments[0], "PMT", "hrg_pay"), "000141326");
  const char* computed[] = {"wage_index",      "hrg_wgts",     "hrg_pay", "rate_1",
                            "add_on_1",        "cost_1",       "cost_4",  "rate_6",
                            "outlier_payment", "total_payment"};
  for (std::size_t n : {1u, 2u}) {
    EXPECT_EQ(trimmed(panel_field(payments[n], "PMT", "hrg_output_code")), "") << n;
    for (const char* field : computed) {
      // The expected text is built from the width of the field shown, because the computed fields
      // are of different widths. The check is that every place holds a zero, as in the record's
      // start-up value.
      const std::string shown = panel_field(payments[n], "PMT", field);
      EXPECT_EQ(shown, std::string(shown.size(), '0')) << n << " " << field;
    }
  }
  EXPECT_EQ(panel_field(payments[1], "PMT", "rtc"), "30");
  EXPECT_EQ(trimmed(panel_field(payments[1], "PMT", "return_message")), "INVALID MSA CODE .");
  // Resetting the computed fields must leave the typed ones alone: the refused claim still shows
  // the CBSA and the HRG code that it was priced with.
  EXPECT_EQ(panel_field(payments[1], "PMT", "cbsa"), "00001");
  EXPECT_EQ(panel_field(payments[1], "PMT", "hrg_input_code"), "1AFKS");
  EXPECT_EQ(panel_field(payments[2], "PMT", "rtc"), "10");
  EXPECT_EQ(trimmed(panel_field(payments[2], "PMT", "return_message")), "INVALID TOB .");
  // The details view of the emptied claim says where it stopped, after the three files.
  const ConversationRecord& details = run.conversations()[run.conversations().size() - 2];
  // Esc leads from the details view back to the payment screen, where Alt+X ends the run, so the
  // view is the last conversation but one. The assertion guards that position should the script
  // change.
  ASSERT_EQ(details.panel, "DETAILS");
  EXPECT_EQ(trimmed(panel_field(details, "DETAILS", "line_6")),
            "The claim was stopped before a payment was computed (return code 10).");
}

TEST(ManagerFlow, FieldsLeftEmptyAreShownEmptyOnThePaymentScreen) {
  // An empty date showed as "0" and empty units as "00  0": the zero the digit rule makes.
  DefaultDataRun run(
      "key Alt+E\nset tob 329\nset visits_1 3\nset outl_units_1 12\nset earliest_date_3 "
      "20170105\nkey Alt+S\nkey Alt+X\n");
  run.run();
  const std::vector<ConversationRecord> payments = run.payments();
  ASSERT_EQ(payments.size(), 1u);
  const ConversationRecord& pmt = payments[0];
  // The record holds "  0" for visits left blank, so the payment screen cannot simply copy the
  // record here; it has to follow what was typed. Fields that were typed still appear filled with
  // zeros, as 3 does in 003 below.
  for (const char* field : {"earliest_date_1", "outl_units_2", "visits_2", "hrg_no_of_days",
                            "serv_from_date", "recode_digit", "visits_6", "outl_units_6"})
    EXPECT_EQ(trimmed(panel_field(pmt, "PMT", field)), "") << field;
  EXPECT_EQ(panel_field(pmt, "PMT", "visits_1"), "003");
  EXPECT_EQ(panel_field(pmt, "PMT", "outl_units_1"), "00012");
  EXPECT_EQ(panel_field(pmt, "PMT", "earliest_date_3"), "20170105");
}

TEST(ManagerFlow, DetailsOfALowUtilisationClaim) {
  DefaultDataRun run(
      std::string("key Alt+E\n") + kFirstExampleClaim +
      "set visits_1 1\nset visits_4 1\nset visits_5\nset visits_6\nkey Alt+S\nkey Alt+D\nkey "
      "Esc\nkey Alt+X\n");
  run.run();
  ASSERT_EQ(run.payments().size(), 1u);
  EXPECT_EQ(panel_field(run.payments()[0], "PMT", "rtc"), "06");
  const ConversationRecord& details = run.conversations()[3];
  ASSERT_EQ(details.panel, "DETAILS");
  std::string text;
  for (int i = 1; i <= 18; ++i)
    text += trimmed(panel_field(details, "DETAILS", "line_" + std::to_string(i))) + "\n";
  EXPECT_NE(text.find("Priced as low-utilisation (LUPA) payment."), std::string::npos) << text;
  EXPECT_NE(text.find("Line  Visits x rate  Wage-adjusted cost"), std::string::npos) << text;
}

TEST(ManagerFlow, DetailsOfAnOutlierCutByTheAgencyLimit) {
  ScriptRun run(std::string("key Alt+E\n") + testing::kTypedClaim +
                "key Alt+S\nkey Alt+D\nkey Esc\nkey Alt+X\n");
  // The excess stays at 400.23 while the outlier is 0.00, so the view must explain the difference.
  // Both flags are set, and both remarks are expected in one pair of brackets, the limit first.
  run.pricing = [](ManagerAreas& a) {
    PricingTrace& t = a.trace;
    t.path = PricingPath::kCaseMix;
    t.outlier.computed = true;
    t.outlier.excess = Decimal::parse("400.23");
    t.outlier.outlier_amount = Decimal::parse("0.00");
    t.outlier.limit_applied = true;
    t.outlier.withdrawn = true;
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT DETAILS PMT");
  std::string text;
  // Joined without a separator: if the outlier line were wrapped, the blank at the break would be
  // missing and the search below would fail.
  for (int i = 1; i <= 18; ++i)
    text += trimmed(panel_field(run.conversations()[3], "DETAILS", "line_" + std::to_string(i)));
  EXPECT_NE(text.find("Excess over threshold 400.23, outlier 0.00 (agency limit applied, "
                      "withdrawn)"),
            std::string::npos)
      << text;
}

// In overwrite mode, typing 1 at the start of 45 gives 15. After Insert, X goes in front of ABC
// and makes XABC. The 9 then finds the two-place days field full, so it is refused and 15 reaches
// the record as 015.
TEST(ManagerFlow, InsertModeLastsForTheRestOfTheRun) {
  // Typing overwrites; Insert switches to inserting, and it stays so after the help screen.
  ScriptRun run(
      "key Alt+E\nset hrg_no_of_days 45\nset claim_id ABC\nfield hrg_no_of_days\nedit Home\ntype "
      "1\nedit Insert\nkey Alt+H\nkey Esc\nfield claim_id\nedit Home\ntype X\nfield "
      "hrg_no_of_days\nedit Home\ntype 9\nkey Alt+S\nkey Alt+X\n");
  run.run();
  ASSERT_EQ(run.pricings, 1);
  EXPECT_EQ(field(run.priced[0], "hha_hrg_no_of_days_1"), "015");  // full: 9 refused
  EXPECT_EQ(field(run.priced[0], "hha_claim_id"), "XABC        ");
  EXPECT_EQ(run.back_end->refused(), 1);
}

}  // namespace
}  // namespace quorvelin

namespace quorvelin {
namespace {

using testing::panel_field;
using testing::ScriptRun;
using testing::trimmed;

TEST(ManagerFlow, AltPWritesThePaymentAndItsDetailsToANewFile) {
  testing::TempFolder folder;
  testing::ScopedEnv save_dir("QUORVELIN_SAVE_DIR", folder.path().string());
  ScriptRun run(std::string("key Alt+E\n") + testing::kTypedClaim +
                "key Alt+S\nkey Alt+P\nkey Alt+X\n");
  run.pricing = [](ManagerAreas& a) {
    a.claim.hha_outputs.hha_total_payment.assign_chars("000304344");
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT PMT");
  EXPECT_EQ(trimmed(panel_field(run.conversations()[3], "PMT", "save_notice_1")),
            "Payment saved to:");
  // The path is taken from the screen and then used to open the file. This needs a temporary
  // folder whose name is short enough for the notice line to hold the path whole.
  const std::string path = trimmed(panel_field(run.conversations()[3], "PMT", "save_notice_2"));
  ASSERT_TRUE(path.starts_with(folder.file("quorvelin-CLAIM000017-"))) << path;
  EXPECT_TRUE(path.ends_with(".txt")) << path;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The saved text writes amounts with their decimal point: the screen's 000304344 becomes 3043.44
  // in the file.
  for (const char* shown :
       {"Payment\n", "Claim ID CLAIM000017", "Total payment", "3043.44",
        "FINAL PAYMENT WHERE NO OUTLIER APPLIES.", "How the payment was computed"})
    EXPECT_NE(text.str().find(shown), std::string::npos) << shown << "\n" << text.str();
  EXPECT_EQ(text.str().find("Payment saved"), std::string::npos);  // the notice is not saved
}

// The details name the files the claim was priced with, one short line each, over pages that
// PgDn and PgUp turn; the saved file gives each whole path and digest and every line, unpaged.
// A file that was not read says so.
TEST(ManagerFlow, DetailsNameThePricingFilesAndAltPSavesTheirWholeDigests) {
  testing::TempFolder folder;
  testing::ScopedEnv save_dir("QUORVELIN_SAVE_DIR", folder.path().string());
  // The page keys each start a new details conversation, numbered 3 to 6: first page, second page,
  // second page again, first page. Alt+P is pressed in the details view and leads to the payment
  // screen, conversation 7, which carries the notice.
  ScriptRun run(std::string("key Alt+E\n") + testing::kTypedClaim +
                "key Alt+S\nkey Alt+D\nkey PgDn\nkey PgDn\nkey PgUp\nkey Alt+P\nkey Alt+X\n");
  run.pricing = [](ManagerAreas& a) {
    a.trace.path = PricingPath::kCaseMix;
    a.trace.entries[0].priced = a.trace.entries[1].priced = true;
    a.trace.outlier.computed = true;
    a.trace.outlier.excess = Decimal::parse("400.23");
  };
  const std::string long_name = "/data/" + std::string(60, 'x') + "-cbsa-2017.txt";
  // Digests of arbitrary texts, used as sample values that differ from one another. The screen
  // shows the first 16 hexadecimal digits, the saved file the full digest.
  const std::string cbsa = sha256_hex("cbsa lines"), hrg = sha256_hex("hrg lines"),
                    rates = sha256_hex("rates lines");
  run.loading = [&](FileErrors&, ReferenceLoad& load) {
    const char* labels[] = {"CBSA File", "HRG File", "Revenue File"};
    const std::string paths[] = {long_name, "/data/hrg-2017.txt", "/data/missing.txt"};
    const std::size_t records[] = {3100, 153, 0};
    // The three arrays of the load record belong together by index. Slot 2 gets a name and a path
    // here but no size or digest, and the view must report it as "not read" instead of showing
    // zeros as figures.
    for (int i = 0; i < 3; ++i) {
      load.files[i].label = labels[i];
      load.files[i].path = paths[i];
      load.files[i].records = records[i];
    }
    load.bytes[0] = 123456;
    load.sha256[0] = cbsa;
    load.bytes[1] = 9876;
    load.sha256[1] = hrg;  // the revenue file was not opened
  };
  // The rates file is not part of the reference load, so its source is set on the areas before the
  // run starts. The values are label, path, size in bytes, digest and number of entries, and the
  // line shown below puts the entries before the digest.
  run.areas->rates_source = {"Rates File", "/etc/rates-2017.txt", 812, rates, 40};
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT DETAILS DETAILS DETAILS DETAILS PMT");
  const auto line = [&](std::size_t conversation, int n) {
    return trimmed(
        panel_field(run.conversations()[conversation], "DETAILS", "line_" + std::to_string(n)));
  };
  // 20 lines: 17 on the first page, the rest on the second; PgDn on the last page stays.
  EXPECT_EQ(line(3, 18), "page 1 of 2 - PgDn for more");
  EXPECT_TRUE(line(4, 1).ends_with("HHA 0.00   total 0.00")) << line(4, 1);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the line
  // starts with this text.
  EXPECT_EQ(line(4, 2).rfind("Excess over threshold 400.23", 0), 0u) << line(4, 2);
  EXPECT_EQ(line(4, 3), "");
  EXPECT_EQ(line(4, 18), "page 2 of 2 - PgUp for the previous");
  EXPECT_EQ(line(5, 2), line(4, 2));
  EXPECT_EQ(line(6, 1), line(3, 1));

  std::vector<std::string> shown;
  for (int i = 1; i <= 6; ++i)
    shown.push_back(
        trimmed(panel_field(run.conversations()[3], "DETAILS", "line_" + std::to_string(i))));
  EXPECT_EQ(shown[0].rfind("Quorvelin " QUORVELIN_VERSION, 0), 0u) << shown[0];
  // The long path keeps the file name's end and the line keeps its figures.
  EXPECT_TRUE(shown[1].starts_with("CBSA File ...")) << shown[1];
  // The path is shortened from the left, because the end of the file name tells one year's table
  // from another. Size, entries and digest follow uncut.
  EXPECT_TRUE(shown[1].ends_with("-cbsa-2017.txt, 123456 B, 3100 entries, " + cbsa.substr(0, 16)))
      << shown[1];
  EXPECT_EQ(shown[2], "HRG File hrg-2017.txt, 9876 B, 153 entries, " + hrg.substr(0, 16));
  EXPECT_EQ(shown[3], "Revenue File missing.txt: not read");
  EXPECT_EQ(shown[4], "Rates File rates-2017.txt, 812 B, 40 entries, " + rates.substr(0, 16));
  EXPECT_EQ(shown[5], "");

  const std::string path = trimmed(panel_field(run.conversations()[7], "PMT", "save_notice_2"));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The plain literals are wrapped in std::string because the elements of such a list must share
  // one type, and the others are strings built by concatenation.
  for (const std::string& saved :
       {"CBSA File: " + long_name + "\n  123456 bytes, 3100 entries\n  SHA-256 " + cbsa + "\n",
        "HRG File: /data/hrg-2017.txt\n  9876 bytes, 153 entries\n  SHA-256 " + hrg + "\n",
        std::string("Revenue File: /data/missing.txt\n  not read\n"),
        "Rates File: /etc/rates-2017.txt\n  812 bytes, 40 entries\n  SHA-256 " + rates + "\n",
        std::string("Quorvelin " QUORVELIN_VERSION ", priced with:\n"),
        std::string("Excess over threshold 400.23")})
    EXPECT_NE(text.str().find(saved), std::string::npos) << saved << "\n" << text.str();
  EXPECT_EQ(text.str().find("page 1 of"), std::string::npos);
}

TEST(ManagerFlow, AltPSaysWhyNothingWasWritten) {
  testing::TempFolder folder;
  // Names a folder inside the temporary one that was not created, so opening the new file fails
  // and the notice has to give the system's reason.
  testing::ScopedEnv save_dir("QUORVELIN_SAVE_DIR", folder.file("missing"));
  ScriptRun run(std::string("key Alt+E\n") + testing::kTypedClaim +
                "key Alt+S\nkey Alt+P\nkey Alt+X\n");
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT PMT");
  // The message wraps over the two lines, whole (it was once cut at the 78th column); the
  // path follows, keeping its end where the lines cannot hold it all.
  const std::string first = trimmed(panel_field(run.conversations()[3], "PMT", "save_notice_1"));
  const std::string second = trimmed(panel_field(run.conversations()[3], "PMT", "save_notice_2"));
  // A break between words drops a blank, which is put back here. A break after a slash lies inside
  // the path, where an added blank would spoil the search for the file name below.
  const std::string notice = first + (first.ends_with('/') ? "" : " ") + second;
  EXPECT_TRUE(
      notice.starts_with("The payment was not saved (No such file or directory; "
                         "QUORVELIN_SAVE_DIR names the folder): "))
      << notice;
  EXPECT_NE(notice.find("missing/quorvelin-CLAIM000017-"), std::string::npos) << notice;
}

// Its return codes are checked against the table of return codes (records tests).
TEST(HelpPanel, ListsTheKeysOfEachScreen) {
  const PanelDef* help = testing::shipped_panels().find("HELP");
  ASSERT_NE(help, nullptr);
  std::string body;
  // The line feeds keep a search word from matching across two lines of the help text, so each key
  // name has to stand unbroken on one line.
  for (const std::string& line : help->body) body += line + "\n";
  for (const char* keys : {"Welcome:", "Claim entry:", "Payment:", "Details:", "Alt+P", "Ctrl+U",
                           "Insert", "ESCDELAY", "32G", "33H", "QUORVELIN_SAVE_DIR"})
    EXPECT_NE(body.find(keys), std::string::npos) << keys;
}

}  // namespace
}  // namespace quorvelin
