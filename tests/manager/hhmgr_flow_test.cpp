// The manager's action loop driven through the script back end: which screens appear, when the
// tables are loaded, when the claim is priced, and what the run ends with.

#include <gtest/gtest.h>

#include "screens/script_fixture.hpp"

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
  EXPECT_EQ(run.conversations_before_load, 1);  // after the welcome screen
  EXPECT_EQ(run.areas->claim.hha_outputs.hha_rtc.view(), "00");
  EXPECT_EQ(run.pricings, 0);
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
  run.pricing = [](ManagerAreas& a) {
    a.claim.set_rtc("00");
    a.claim.hha_outputs.hha_total_payment.assign_chars("000304344");
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT");
  ASSERT_EQ(run.pricings, 1);
  const ClaimRecord& c = run.priced[0];
  struct Expect {
    const char* field;
    const char* value;
  };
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
  for (const Expect& e : expected) EXPECT_EQ(testing::claim_field(c, e.field), e.value) << e.field;

  const auto& pmt = run.conversations()[2];
  EXPECT_TRUE(pmt.first_display);
  EXPECT_EQ(trimmed(panel_field(pmt, "PMT", "return_message")),
            "FINAL PAYMENT WHERE NO OUTLIER APPLIES.");
  EXPECT_EQ(panel_field(pmt, "PMT", "rtc"), "00");
  EXPECT_EQ(panel_field(pmt, "PMT", "total_payment"), "000304344");
  EXPECT_EQ(panel_field(pmt, "PMT", "hrg_no_of_days"), "45");
  EXPECT_EQ(panel_field(pmt, "PMT", "claim_id"), "CLAIM000017");
  EXPECT_EQ(panel_field(pmt, "PMT", "tob"), "329  ");
  EXPECT_EQ(panel_field(pmt, "PMT", "outl_units_1"), "00123");
}

TEST(ManagerFlow, EscOnPaymentPricesTheSameClaimAgain) {
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim + "key Alt+S\nkey Esc\nkey Alt+X\n");
  run.run();
  EXPECT_EQ(run.panels(), "WELCOME CLAIM PMT PMT");
  ASSERT_EQ(run.pricings, 2);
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
  EXPECT_EQ(panel_field(again, "CLAIM", "visits_2"), "   ");
  ASSERT_EQ(run.pricings, 2);
  EXPECT_EQ(std::memcmp(&run.priced[0], &run.priced[1], sizeof(ClaimRecord)), 0);
}

TEST(ManagerFlow, AltCClearsTheClaimScreenAndTheConversationGoesOn) {
  ScriptRun run("key Alt+E\nset tob 329\nset visits_1 3\nkey Alt+C\nkey Alt+S\nkey Alt+X\n");
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM - PMT");
  const auto& cleared = run.conversations()[2];
  EXPECT_FALSE(cleared.first_display);
  EXPECT_EQ(cleared.values, std::string(1025, '\0'));
  // What was priced is what stood on the screen after the clear: nothing.
  EXPECT_EQ(testing::claim_field(run.priced[0], "hha_tob"), "   ");
  EXPECT_EQ(testing::claim_field(run.priced[0], "hha_revenue_qty_cov_visits_1"), "  0");
}

struct PaymentCase {
  const char* name;
  std::function<void(ManagerAreas&)> pricing;
  const char* field;
  const char* shown;
};

TEST(ManagerFlow, PaymentScreenShowsTheResultsAsTheRecordHoldsThem) {
  const PaymentCase cases[] = {
      {"return code 30 with the driver's reset wage index",
       [](ManagerAreas& a) { a.claim.set_rtc("30"); }, "rtc", "30"},
      {"return code 30 message", [](ManagerAreas& a) { a.claim.set_rtc("30"); }, "return_message",
       "INVALID MSA CODE ."},
      {"wage index of a reset hold record", [](ManagerAreas& a) { a.claim.set_rtc("30"); },
       "wage_index", "000000"},
      {"rate of 12345.67 shows its last six digits",
       [](ManagerAreas& a) {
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
  for (const PanelField& f : pmt->fields) area.replace(f.offset, f.width, f.width, '\0');
  EXPECT_EQ(area, std::string(1874, '\0'));
}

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
    const std::string shown = trimmed(panel_field(c, "CLAIM", line));
    EXPECT_LE(shown.size(), 78u);
    if (!shown.empty()) text += (text.empty() ? "" : "|") + shown;
  }
  return text;
}

// Errors and a warning name their file's label and path and keep the whole message, wrapped
// over the lines (they were once cut at 78 columns, without the path).
TEST(ManagerFlow, LoadErrorsStayOnTheClaimScreenUntilTheFirstPricing) {
  ScriptRun run("key Alt+E\nkey Alt+C\nkey Alt+S\nkey Alt+E\nkey Alt+X\n");
  run.loading = [](FileErrors& errors, ReferenceLoad& load) {
    record_error(errors, 0, "CBSA File", "37",
                 "File cannot be opened with the specified open mode.");
    load.files[0] = {"CBSA File", "/srv/ref/cbsa",
                     false,       0,
                     0,           "The file is a FIFO (named pipe), not a regular file."};
    load.files[2] = {"REV File", "/srv/ref/rev.txt", true, 0, 0, ""};
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM - PMT CLAIM");
  for (int n : {1, 2}) {  // the first showing and after a clear
    EXPECT_EQ(notice_text(run.conversations()[static_cast<std::size_t>(n)]),
              "CBSA File /srv/ref/cbsa: status 37: File cannot be opened with the specified|"
              "open mode. The file is a FIFO (named pipe), not a regular file.|"
              "REV File /srv/ref/rev.txt: no entries loaded: the file is empty.")
        << n;
  }
  EXPECT_EQ(panel_field(run.conversations()[4], "CLAIM", "notice_1"), std::string(78, '\0'));
}

TEST(ManagerFlow, LoadMessagesBeyondTheNoticeLinesSayWhereToReadThemAll) {
  ScriptRun run("key Alt+E\nkey Alt+X\n");
  run.loading = [](FileErrors& errors, ReferenceLoad& load) {
    record_error(errors, 0, "CBSA File", "35", "File cannot be opened because it does not exist.");
    record_error(errors, 1, "HRG File", "35", "File cannot be opened because it does not exist.");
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

TEST(ManagerFlow, MissingOlderCalculatorShowsWhyAndNoAmounts) {
  ScriptRun run(
      "key Alt+E\nset serv_thru_date 20150630\nkey Alt+S\nkey Alt+D\nkey Esc\nkey Alt+X\n");
  run.outcome = DriverOutcome{
      "HHCAL150", true,
      "calculator HHCAL150 for through date 20150630 could not be called: cannot load "
      "/opt/hh/HHCAL150.so: cannot open shared object file: No such file or directory"};
  run.pricing = [](ManagerAreas& a) {
    // An earlier claim's amounts still in the record must not be shown for this one.
    a.claim.hha_outputs.hha_total_payment.assign_chars("000304344");
    a.claim.hha_hrg_data[0].hha_hrg_pay.assign_chars("000304344");
  };
  run.run();
  ASSERT_EQ(run.panels(), "WELCOME CLAIM PMT DETAILS PMT");
  const auto& pmt = run.conversations()[2];
  EXPECT_TRUE(panel_field(pmt, "PMT", "return_message")
                  .starts_with("The calculator HHCAL150 for through date 20150630 could not "
                               "be called: cannot"));
  for (const char* field : {"rtc", "total_payment", "hrg_pay", "cost_1", "rate_1", "wage_index"})
    EXPECT_EQ(trimmed(panel_field(pmt, "PMT", field)), "") << field;
  EXPECT_EQ(panel_field(pmt, "PMT", "serv_thru_date"), "20150630");
  EXPECT_NE(panel_field(run.conversations()[3], "DETAILS", "line_1").find("No calculator"),
            std::string::npos);
}

TEST(ManagerFlow, AltDShowsHowThePaymentWasComputedAndEscReturns) {
  ScriptRun run(std::string("key Alt+E\n") + kTypedClaim +
                "key Alt+S\nkey Alt+D\nkey Enter\nkey Alt+D\nkey Esc\nkey Alt+X\n");
  run.pricing = [](ManagerAreas& a) {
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
