// The screens one at a time on the script back end: help clearing its values, key tables, the
// order of the panel runtime calls.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "screens/conversation.hpp"
#include "screens/script_fixture.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

// One set of screens over a script. Members are destroyed in reverse order, so the back end,
// declared first, outlives the runtime and the screens built on it; keep that order when adding
// members.
struct ScreenRun {
  std::unique_ptr<ScriptBackEnd> back_end;
  std::unique_ptr<PanelRuntime> runtime;
  std::unique_ptr<Screens> screens;

  explicit ScreenRun(const std::string& events) {
    ScriptParse parsed = parse_script(events);
    EXPECT_TRUE(parsed.script) << parsed.fault;
    back_end = std::make_unique<ScriptBackEnd>(std::move(*parsed.script));
    runtime =
        std::make_unique<PanelRuntime>(PanelRuntime{testing::shipped_panels(), *back_end, 0, {}});
    screens = std::make_unique<Screens>(Screens{*runtime, {}});
  }
};

// The block is filled with a different letter before each call, so leftovers of either kind would
// show in the recorded values. Each call must hand over 5020 NUL characters, the whole area of the
// panel.
TEST(HelpScreen, IsHandedZeroValuedFieldsOnEveryCall) {
  ScreenRun run("key Enter\nkey Esc\n");
  // Whatever the help block held before is gone at each call.
  std::memset(run.screens->storage.help.values, 'x', sizeof(run.screens->storage.help.values));
  open_panel_file(*run.runtime);  // the help screen uses its caller's panel file
  HELP(*run.screens);
  std::memset(run.screens->storage.help.values, 'y', sizeof(run.screens->storage.help.values));
  HELP(*run.screens);
  const auto& c = run.back_end->conversations();
  ASSERT_EQ(c.size(), 2u);
  // Both conversations are first displays, because each call of HELP opens the panel anew.
  for (const auto& help : c) {
    EXPECT_EQ(help.panel, "HELP");
    EXPECT_TRUE(help.first_display);
    EXPECT_EQ(help.values, std::string(5020, '\0'));
  }
}

// Alt+H opens the help over the welcome screen. There Alt+X and -2 bring the help back, and
// `closed` ends it, which makes three help conversations between two of the welcome screen, five
// in all.
TEST(HelpScreen, WindowClosedEndsOnlyTheHelpAndOtherKeysDoNothing) {
  ScreenRun run("key Alt+H\nkey Alt+X\nkey -2\nkey closed\nkey Alt+X\n");
  ActionWord action;
  action.blank();
  WELCOME(*run.screens, action);
  EXPECT_EQ(run.back_end->calls(),
            (std::vector<std::string>{"open WELCOME", "open HELP", "close", "close"}));
  EXPECT_TRUE(action.equals("EXIT"));  // the Alt+X after the help, on the welcome screen
  const auto& c = run.back_end->conversations();
  ASSERT_EQ(c.size(), 5u);
  // Index 4 is the welcome screen coming back after the help. It was not opened again, so this is
  // no first display.
  EXPECT_EQ(c[4].panel, "WELCOME");
  EXPECT_FALSE(c[4].first_display);
  // WELCOME closes the panel file it opened; the nested help borrowed that file and must leave the
  // count alone.
  EXPECT_EQ(run.runtime->open_files, 0);
}

struct KeyCase {
  const char* events;
  const char* action_after;  // "" when left unchanged (blank)
  std::size_t conversations;
};

// The action word starts blank, and Esc leaves the screen without setting it. Keys without a
// meaning here show the panel again, so each adds one conversation: five keys in the last case,
// five conversations.
TEST(WelcomeScreen, KeyTable) {
  const KeyCase cases[] = {
      {"key Alt+E\n", "CLAIM", 1},
      {"key Alt+X\n", "EXIT", 1},
      {"key closed\n", "EXIT", 1},
      {"key Esc\n", "", 1},
      {"key -2\nkey -4\nkey Enter\nkey Alt+S\nkey Esc\n", "", 5},
  };
  for (const KeyCase& k : cases) {
    // A new run for each case, so that the conversation count starts from zero.
    ScreenRun run(k.events);
    ActionWord action;
    action.blank();
    WELCOME(*run.screens, action);
    EXPECT_TRUE(action.equals(k.action_after)) << k.events << " -> " << action.str();
    EXPECT_EQ(run.back_end->conversations().size(), k.conversations) << k.events;
  }
}

// The action word starts as PMT, so "PMT" after the call means the screen left it alone, as on
// Esc. The last case shows that saving with Alt+P also returns to the screen instead of leaving
// it.
TEST(PaymentScreen, KeyTable) {
  const KeyCase cases[] = {
      {"key Alt+E\n", "CLAIM", 1},
      {"key Alt+X\n", "EXIT", 1},
      {"key closed\n", "EXIT", 1},
      {"key Esc\n", "PMT", 1},
      {"key Enter\nkey Alt+P\nkey -2\nkey -4\nkey -6\nkey Alt+S\nkey Alt+C\nkey Esc\n", "PMT", 8},
  };
  ClaimRecord claim = testing::ClaimBuilder().claim();
  HoldCbsaRecord hold{};
  Text<80> message;
  message.blank();
  // Declared outside the loop so that the folder lasts through all the cases.
  testing::TempFolder saved;  // Alt+P writes its file there
  for (const KeyCase& k : cases) {
    ScreenRun run(k.events);
    run.screens->save_folder = saved.path().string();
    ActionWord action;
    action.assign("PMT");
    PMT(*run.screens, action, claim, hold, message);
    EXPECT_TRUE(action.equals(k.action_after)) << k.events << " -> " << action.str();
    EXPECT_EQ(run.back_end->conversations().size(), k.conversations) << k.events;
    EXPECT_EQ(run.back_end->calls().front(), "open PMT");
  }
}

// `set` changes a field without ending a conversation, so the last case counts its six keys and
// not the `set` before them. The tob typed in each case shows whether the screen's values reached
// the record.
TEST(ClaimScreen, KeyTableAndTheRecordWrittenOnlyOnAltS) {
  const KeyCase cases[] = {
      {"set tob 329\nkey Alt+S\n", "PMT", 1},
      {"set tob 329\nkey Alt+X\n", "EXIT", 1},
      {"set tob 329\nkey closed\n", "EXIT", 1},
      {"set tob 329\nkey Esc\n", "CLAIM", 1},
      {"set tob 329\nkey -2\nkey -4\nkey Enter\nkey Alt+E\nkey Alt+D\nkey Esc\n", "CLAIM", 6},
  };
  for (const KeyCase& k : cases) {
    ScreenRun run(k.events);
    ClaimRecord claim = testing::ClaimBuilder().claim();
    ActionWord action;
    action.assign("CLAIM");
    CLAIM(*run.screens, action, claim, {});
    EXPECT_TRUE(action.equals(k.action_after)) << k.events << " -> " << action.str();
    EXPECT_EQ(run.back_end->conversations().size(), k.conversations) << k.events;
    // PMT is the outcome of Alt+S, the one key that copies. In the other cases the record must
    // still hold the blanks it was built with, revenue code included, though 329 was typed.
    const bool copied = action.equals("PMT");
    EXPECT_EQ(claim.hha_tob.view(), copied ? "329" : "   ") << k.events;
    EXPECT_EQ(claim.hha_revenue_data[0].hha_revenue_code.view(), copied ? "0420" : "    ");
  }
}

// The script types values for the first call alone; the second call gets a bare Alt+S. Its record
// can match the first only if the screen kept what was typed.
TEST(ClaimScreen, KeepsItsValuesBetweenCallsAndTouchesOnlyItsFields) {
  ScreenRun run("set tob 329\nset hrg_no_of_days 7\nkey Alt+S\nkey Alt+S\n");
  ClaimRecord first = testing::ClaimBuilder().claim();
  ActionWord action;
  action.assign("CLAIM");
  CLAIM(*run.screens, action, first, {});
  ClaimRecord second = first;
  // The first call left PMT in the action word, so it is set back before the screen is entered
  // again.
  action.assign("CLAIM");
  CLAIM(*run.screens, action, second, {});
  EXPECT_EQ(std::memcmp(&first, &second, sizeof(ClaimRecord)), 0);
  // One digit was typed into a three-character field; the record holds it filled with zeros on the
  // left.
  EXPECT_EQ(second.hha_hrg_data[0].hha_hrg_no_of_days.view(), "007");

  // Every field the screen does not own is as the start-up left it.
  const std::set<std::string> owned = {"hha_claim_id",
                                       "hha_provider_id",
                                       "hha_tob",
                                       "hha_pep_indicator",
                                       "hha_init_pay_indicator",
                                       "hha_cbsa",
                                       "hha_serv_from_date",
                                       "hha_serv_thru_date",
                                       "hha_admit_date",
                                       "hha_med_review_indicator_1",
                                       "hha_hrg_input_code_1",
                                       "hha_hrg_no_of_days_1",
                                       "hha_add_on_source_code",
                                       "hha_episode_timing",
                                       "hha_recode_digit",
                                       "hha_severity_letters",
                                       "hha_revenue_earliest_date_1",
                                       "hha_revenue_earliest_date_3",
                                       "hha_revenue_earliest_date_4"};
  ClaimRecord start = testing::ClaimBuilder().claim();
  for (const ClaimField& f : claim_fields()) {
    if (owned.count(f.name) || f.name.starts_with("hha_revenue_code") ||
        f.name.starts_with("hha_revenue_qty"))
      continue;
    EXPECT_EQ(f.chars(second), f.chars(start)) << f.name;
  }
}

// The order matters: the first call is refused because no file is open, and once the right file is
// open the later refusals must have other causes.
TEST(PanelRuntime, RefusesWhatIsNotItsToDo) {
  ScreenRun run("");
  PanelRuntime& rt = *run.runtime;
  WelcomeBlock block{};
  block.prepare("WELCOME");
  EXPECT_EQ(sp2(rt, sp2_code::kConverse, block_bytes(block)), kSp2Refused);  // no file open
  OpenBlock other;
  other.set("OTHER.pan");
  EXPECT_EQ(sp2(rt, sp2_code::kOpenFile, block_bytes(other)), kSp2Refused);
  OpenBlock ours;
  ours.set("HH_QUORVELIN.pan");
  EXPECT_EQ(sp2(rt, sp2_code::kOpenFile, block_bytes(ours)), 0);
  // The block names an existing panel but has the size of another one, so the runtime has to
  // compare the size with the panel's area before any display.
  ClaimBlock wrong{};
  wrong.prepare("WELCOME");  // a claim-sized block for the welcome panel
  EXPECT_EQ(sp2(rt, sp2_code::kConverse, block_bytes(wrong)), kSp2Refused);
  CloseBlock close{};
  // The file is open but no panel was ever shown, so there is no window to close.
  EXPECT_EQ(sp2(rt, sp2_code::kCloseWindow, block_bytes(close)), kSp2Refused);
  EXPECT_EQ(sp2(rt, 99, block_bytes(close)), kSp2Refused);
  // Refused calls must stop in the runtime; a conversation here would mean that one reached the
  // back end.
  EXPECT_TRUE(run.back_end->conversations().empty());
}

}  // namespace
}  // namespace quorvelin
