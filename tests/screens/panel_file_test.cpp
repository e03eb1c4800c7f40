// The panel file: the shipped one fits the screens; a fault is reported with its line.

#include "screens/panel_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "screens/screens.hpp"
#include "screens/script_fixture.hpp"

namespace quorvelin {
namespace {

// check_screen_panels compares a parsed file with what the screens' code uses and returns a fault
// whose message is empty when they agree. The labels checked after it are wording a user reads, so
// rewording them in the shipped file means changing them here too.
TEST(PanelFile, ShippedFileHasEveryPanelAndFieldTheScreensUse) {
  const PanelFile& file = testing::shipped_panels();
  PanelFileFault fault = check_screen_panels(file);
  EXPECT_EQ(fault.message, "") << "line " << fault.line;
  // These are the names by which the screens ask for their panels; a failed find gives a null
  // pointer, and the message then names the absent panel.
  for (const char* name : {"WELCOME", "CLAIM", "PMT", "HELP", "DETAILS"})
    EXPECT_NE(file.find(name), nullptr) << name;
  const PanelDef* claim = file.find("CLAIM");
  EXPECT_EQ(claim->find("tob")->label, "Type of bill");
  EXPECT_EQ(claim->find("serv_from_date")->label, "From date (CCYYMMDD)");
  EXPECT_EQ(claim->find("visits_1")->label, "Physical therapy visits");
  // The help names the settings behind the reference files.
  std::string help;
  // The body lines are joined with a newline after each, so a setting name broken across two help
  // lines would not be found by the search below.
  for (const std::string& line : file.find("HELP")->body) help += line + "\n";
  for (const char* setting : {"CBSAXFILE", "HRGFILE", "REVFILE", "QUORVELIN_PANELS"})
    EXPECT_NE(help.find(setting), std::string::npos) << setting;
}

// A small good file; each case breaks one line of it.
constexpr const char* kGood =
    "# a comment\n"                                                                  // 1
    "panel CLAIM area=20 fields=3\n"                                                 // 2
    "title \"Claim entry\"\n"                                                        // 3
    "text 1 1 \"Revenue line\"\n"                                                    // 4
    "field tob offset=0 width=3 at=2,20 kind=number input label=\"Type of bill\"\n"  // 5
    "field cbsa offset=3 width=5 at=3,20 kind=text input label=\"CBSA code\"\n"      // 6
    "key \"Alt+S\" \"Price\"\n"                                                      // 7
    "end\n";                                                                         // 8

// Rebuilds kGood with one line, counted from 1, exchanged for the replacement. The line's newline
// is put back here, so an empty replacement leaves a blank line and the later lines keep their
// numbers. A number past the last line gives the text back unchanged.
std::string with_line(int number, const std::string& replacement) {
  std::string out;
  std::size_t start = 0;
  int n = 0;
  std::string text = kGood;
  while (start < text.size()) {
    // Each line of kGood ends in a newline, the last one too, so this search finds one on every
    // pass and the substr below never sees npos.
    std::size_t nl = text.find('\n', start);
    ++n;
    out += (n == number ? replacement : text.substr(start, nl - start)) + "\n";
    start = nl + 1;
  }
  return out;
}

// The unbroken text has to parse first; without that, a case could fail for a reason that has
// nothing to do with its replacement.
TEST(PanelFile, FaultsAreReportedWithTheirLine) {
  ASSERT_TRUE(parse_panel_file(kGood).file.has_value());
  struct Case {
    int line;
    std::string replacement;
    int fault_line;
    const char* says;
  };
  // The offsets are chosen to miss by one. With area=20, offset=16 and width=5 reach 21
  // characters, one too many; offset=2 lands on the last of tob's characters 0 to 2. The good line
  // uses offset=3, the first free character.
  const Case cases[] = {
      {4, "txet 1 1 \"Revenue line\"", 4, "unknown keyword 'txet'"},
      {6, "field cbsa offset=16 width=5 at=3,20 kind=text input label=\"CBSA code\"", 6,
       "ends past the 20 characters"},
      {6, "field cbsa offset=2 width=5 at=3,20 kind=text input label=\"CBSA code\"", 6,
       "overlaps field tob of line 5"},
      {6, "field tob offset=3 width=5 at=3,20 kind=text input label=\"CBSA code\"", 6,
       "defined twice"},
      {6, "field cbsa offset=3 width=5 at=3,76 kind=text input label=\"CBSA code\"", 6,
       "does not fit the window"},
      {6, "field cbsa offset=3 width=5 at=22,20 kind=text input label=\"CBSA code\"", 6,
       "does not fit the window"},
      {6, "field cbsa offset=3 width=5 at=3,5 kind=text input label=\"CBSA code\"", 6,
       "label does not fit"},
      {6, "field cbsa offset=3 width=5 at=3,20 kind=txt input label=\"CBSA code\"", 6,
       "kind must be"},
      {6, "field cbsa offset=x width=5 at=3,20 kind=text input label=\"CBSA code\"", 6,
       "unknown or malformed setting 'offset'"},
      {6, "field cbsa offset=3 width=5 at=3,20 kind=text colour label=\"CBSA code\"", 6,
       "unknown or malformed setting 'colour'"},
      {6, "field cbsa offset=3 width=5 kind=text input label=\"CBSA code\"", 6, "needs offset="},
      {3, "title \"Claim entry", 3, "not closed"},
      {2, "panel CLAIM area=20", 2, "needs area=N and fields=N"},
      {2, "panel CLAIM area=20 fields=1", 6, "declares 1 fields"},
      {8, "", 2, "has no 'end' line"},
      {1, "field x offset=0 width=1 at=1,5 label=\"X\"", 1, "outside a panel"},
  };
  for (const Case& c : cases) {
    PanelFileResult r = parse_panel_file(with_line(c.line, c.replacement));
    EXPECT_FALSE(r.file.has_value()) << c.replacement;
    EXPECT_EQ(r.fault.line, c.fault_line) << c.replacement << ": " << r.fault.message;
    // A part of the message is compared, so the wording around it can change without touching the
    // table.
    EXPECT_NE(r.fault.message.find(c.says), std::string::npos)
        << c.replacement << ": " << r.fault.message;
  }
}

// Each case edits one spot of the shipped text so that it still parses; the fault then comes from
// check_screen_panels, which knows the offsets, areas and input fields the screens' code relies
// on, and not from the parser.
TEST(PanelFile, ScreensCheckNamesTheLineOfAFieldAtTheWrongOffset) {
  std::ifstream in(std::string(QUORVELIN_SOURCE_DIR) + "/data/HH_QUORVELIN.pan");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    std::string from, to;
    const char* says;
  };
  // The `from` texts must occur in the shipped file character for character. After a change to its
  // layout the ASSERT_NE below stops the test and shows the text that was not found.
  const Case cases[] = {
      {"field tob offset=351", "field tob offset=350", "the claim screen uses offset 351"},
      {"field rtc offset=295 width=2", "field rtc offset=296 width=2",
       "the payment screen uses offset 295"},
      {"field tob offset=351 width=3 at=2,66 kind=text input",
       "field tob offset=351 width=3 at=2,66 kind=text", "must be an input field"},
      {"panel HELP area=5020", "panel HELP area=5000", "the help screen uses area=5020"},
      {"field hrg_wgts ", "field hrg_weights ", "has no field hrg_wgts"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one case's damage does not carry into the next.
    std::string broken = text;
    std::size_t at = broken.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    broken.replace(at, c.from.size(), c.to);
    // The line number is one more than the newlines before the edit. Neither text of a case holds
    // a newline, so the count is the same before and after the replacement.
    const int line = 1 + static_cast<int>(std::count(broken.begin(), broken.begin() + at, '\n'));
    PanelFileResult r = parse_panel_file(broken);
    // This has to be an ASSERT, since the file is dereferenced on the next line.
    ASSERT_TRUE(r.file.has_value()) << r.fault.message;
    PanelFileFault fault = check_screen_panels(*r.file);
    EXPECT_NE(fault.message.find(c.says), std::string::npos) << c.to << ": " << fault.message;
    // A renamed field is missing under the name the screen asks for, so the edited line is not
    // required as the place of that fault.
    if (std::string(c.says).find("has no field") == std::string::npos) {
      EXPECT_EQ(fault.line, line) << c.to;
    }
  }
}

// Runs the built program as a separate process, to see that a parser fault reaches the user as
// text and as exit status 2.
TEST(PanelFile, ProgramStopsWithTheFaultAndItsLine) {
  const std::string dir = std::string(QUORVELIN_BINARY_DIR) + "/panel_fault_test";
  std::filesystem::create_directories(dir);
  const std::string pan = dir + "/HH_QUORVELIN.pan";
  // The stream is a temporary, destroyed at the end of this statement, so the file is written out
  // and closed before the program reads it.
  std::ofstream(pan) << with_line(4, "txet 1 1 \"x\"");
  // The assignment in front of the command sets QUORVELIN_PANELS for that one process. 2>&1 is
  // needed because popen's pipe carries standard output alone.
  const std::string command =
      "QUORVELIN_PANELS=" + pan + " " + QUORVELIN_EXECUTABLE + " --script /dev/null 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof(buf), out)) text += buf;
  // pclose gives a wait status, not the exit code itself, hence WEXITSTATUS below.
  const int status = pclose(out);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(text.find("line 4: unknown keyword 'txet'"), std::string::npos) << text;
  EXPECT_NE(text.find("QUORVELIN_PANELS"), std::string::npos) << text;
}

// Goes from the welcome screen to the claim with Alt+E, to the payment with Alt+S, and out with
// Alt+X. Each key ends one conversation, so the record numbers three, and the value of `final`
// becomes the exit status.
TEST(PanelFile, ScriptedRunWritesItsRecordAndEndsWithTheFinalCloseResult) {
  const std::string dir = std::string(QUORVELIN_BINARY_DIR) + "/script_run_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/events") << "key Alt+E\nset tob 329\nkey Alt+S\nkey Alt+X\nfinal 3\n";
  const std::string command = std::string(QUORVELIN_EXECUTABLE) + " --script " + dir +
                              "/events --record " + dir + "/record";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::ifstream in(dir + "/record");
  std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(record.find("conversation 1 panel \"WELCOME\" first y key Alt+E"), std::string::npos);
  EXPECT_NE(record.find("conversation 2 panel \"CLAIM\" first y key Alt+S"), std::string::npos);
  EXPECT_NE(record.find("conversation 3 panel \"PMT\" first y key Alt+X"), std::string::npos);
}

}  // namespace
}  // namespace quorvelin
