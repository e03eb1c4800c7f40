// The program as a user starts it, on start-up files that are not what they should be: each
// run ends in seconds with a line that names the file, in the desk program and in price.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tables/scoped_env.hpp"
#include "tables/without_file_override.hpp"

namespace quorvelin {
namespace {

using testing::file_content;
using testing::ScopedEnv;
using testing::TempFolder;

// Runs `arguments` of the program under a time limit; 124 is the limit's exit status.
struct ProgramRun {
  TempFolder& folder;
  std::string err;
  int status = -1;

  ProgramRun(TempFolder& f, const std::string& arguments, const std::string& redirections = "",
             const std::string& prefix = "")
      : folder(f) {
    const std::string command = prefix + "timeout 20 " + QUORVELIN_EXECUTABLE + " " + arguments +
                                " 2> " + folder.file("err") + " " + redirections;
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    err = file_content(folder.file("err"));
  }
};

// The desk program on the script back end: the welcome screen, the claim screen, exit. The
// record holds every conversation's field values, the claim screen's notice lines among them.
struct DeskRun : ProgramRun {
  std::string record;
  explicit DeskRun(TempFolder& f)
      : ProgramRun(f, "--script " + f.write("events", "key Alt+E\nkey Alt+X\n") + " --record " +
                          f.file("record")) {
    record = file_content(folder.file("record"));
  }
};

struct PriceRun : ProgramRun {
  explicit PriceRun(TempFolder& f, const std::string& prefix = "")
      : ProgramRun(f, "price", "< /dev/null > " + f.file("out"), prefix) {}
};

struct NoFileCase {
  std::string path;
  bool writer;  // a writer holds the FIFO open and never writes nor closes
  const char* kind;
};

std::vector<NoFileCase> no_file_cases(TempFolder& folder) {
  const std::string fifo = folder.file("fifo");
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::mkdir(folder.file("folder").c_str(), 0755);
  return {{"/dev/zero", false, "is a character device, not a regular file"},
          {fifo, false, "is a FIFO (named pipe), not a regular file"},
          {fifo, true, "is a FIFO (named pipe), not a regular file"},
          {folder.file("folder"), false, "is a folder, not a file"}};
}

// /dev/zero as a reference file once read for ever at full CPU (the desk's screen went blank),
// and a FIFO without a writer blocked in its open.
TEST(StartUpFiles, AReferencePathThatIsNoFileEndsEveryFrontEndInSeconds) {
  TempFolder folder;
  for (const NoFileCase& c : no_file_cases(folder)) {
    const int writer = c.writer ? ::open(c.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
    ScopedEnv cbsa("CBSAXFILE", c.path);
    const std::string line = "CBSA File " + c.path + ": status 37: ";
    PriceRun price(folder);
    EXPECT_EQ(price.status, 2) << c.path << " " << c.writer << "\n" << price.err;
    EXPECT_NE(price.err.find(line), std::string::npos) << price.err;
    EXPECT_NE(price.err.find(c.kind), std::string::npos) << price.err;
    DeskRun desk(folder);
    EXPECT_EQ(desk.status, 0) << c.path << " " << c.writer << "\n" << desk.err;
    EXPECT_NE(desk.record.find(line), std::string::npos) << desk.record;
    if (writer >= 0) ::close(writer);
  }
}

// The panel file once grew to gigabytes from /dev/zero, and a folder said "no panel WELCOME".
TEST(StartUpFiles, APanelPathThatIsNoFileSaysWhatItIs) {
  TempFolder folder;
  std::vector<NoFileCase> cases = no_file_cases(folder);
  cases.push_back(
      {folder.write("big.pan", std::string((1 << 20) + 1, '#')), false, "is larger than 1 MiB"});
  for (const NoFileCase& c : cases) {
    const int writer = c.writer ? ::open(c.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
    ScopedEnv panels("QUORVELIN_PANELS", c.path);
    DeskRun desk(folder);
    EXPECT_EQ(desk.status, 2) << c.path << " " << c.writer << "\n" << desk.err;
    EXPECT_NE(desk.err.find("panel file " + c.path + ": it " + c.kind), std::string::npos)
        << desk.err;
    EXPECT_EQ(desk.err.find("no panel"), std::string::npos) << desk.err;
    if (writer >= 0) ::close(writer);
  }
}

// The superuser reads any file, so the run gives up the capabilities that let it; it stays the
// same user, since another one may not reach the build tree.
TEST(StartUpFiles, AReferenceFileThatMayNotBeReadIsStatus37InPrice) {
  const bool root = ::geteuid() == 0;
  if (root && !testing::can_run_without_file_override())
    GTEST_SKIP() << "setpriv cannot drop the file capabilities here: cannot test a permission";
  TempFolder folder;
  ScopedEnv cbsa("CBSAXFILE", folder.write("cbsa.txt", "10180 20170101 008100\n"));
  const std::string locked = folder.write("hrg.txt", "1AFK  20170101 005830 1AFK  006120\n");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  ScopedEnv hrg("HRGFILE", locked);
  PriceRun price(folder, root ? testing::kWithoutFileOverride : "");
  EXPECT_EQ(price.status, 2) << price.err;
  EXPECT_NE(price.err.find("HRG File " + locked +
                           ": status 37: File cannot be opened with the specified open mode. "
                           "The file cannot be opened: Permission denied."),
            std::string::npos)
      << price.err;
}

// A table that loads no entry prices every claim as rejected: both front ends now say which
// file, and the exit status stays what it was.
TEST(StartUpFiles, AnEmptyTableIsNamedWithoutChangingTheExitStatus) {
  TempFolder folder;
  const std::string empty = folder.write("rev.txt", "");
  ScopedEnv rev("REVFILE", empty);
  const std::string warning = "REV File " + empty + ": no entries loaded: the file is empty.";
  PriceRun price(folder);
  EXPECT_EQ(price.status, 0) << price.err;
  EXPECT_NE(price.err.find("quorvelin price: " + warning), std::string::npos) << price.err;
  DeskRun desk(folder);
  EXPECT_EQ(desk.status, 0) << desk.err;
  EXPECT_NE(desk.record.find(warning), std::string::npos) << desk.record;
}

// With standard error closed (`2>&-`) the output file took descriptor 2 and every diagnostic
// was written into it.
TEST(StartUpFiles, AClosedStandardErrorKeepsDiagnosticsOutOfTheOutput) {
  TempFolder folder;
  std::ifstream claims(std::string(QUORVELIN_SOURCE_DIR) + "/data/example-claims.csv");
  std::string header, first;
  ASSERT_TRUE(std::getline(claims, header) && std::getline(claims, first));
  // One good claim, then a row the reader refuses: its diagnostic comes after the output opened.
  const std::string input = folder.write("in.csv", header + "\n" + first + "\n\"unclosed\n");
  const std::string out = folder.file("out.csv");
  const std::string command = std::string("timeout 20 ") + QUORVELIN_EXECUTABLE +
                              " price --from csv --to csv --output " + out + " < " + input +
                              " 2>&-";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  const std::string written = file_content(out);
  EXPECT_EQ(written.find("quorvelin"), std::string::npos) << written;
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
}

// A rates file that is refused ends the desk before its welcome screen, and price, with exit
// status 2 and the file's line and reason; a path that is no file ends them in seconds too.
TEST(StartUpFiles, ARefusedRatesFileEndsTheDeskBeforeItsWelcomeScreenAndPrice) {
  TempFolder folder;
  struct Case {
    std::string path;
    bool writer;
    std::string expected;
  };
  std::vector<Case> cases = {
      {folder.write("rates.txt", "episode_rate_submitted_urban = 2989,97\n"), false,
       "rates file " + folder.file("rates.txt") +
           ", line 1: episode_rate_submitted_urban: \"2989,97\" is not a rate"},
      {folder.write("partial.txt", "# nothing yet\n"), false,
       "rates file " + folder.file("partial.txt") + ": no line gives"}};
  for (const NoFileCase& c : no_file_cases(folder))
    cases.push_back({c.path, c.writer, "rates file " + c.path + ": " + c.kind});
  for (const Case& c : cases) {
    const int writer = c.writer ? ::open(c.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
    ScopedEnv rates("QUORVELIN_RATES", c.path);
    std::filesystem::remove(folder.file("record"));
    DeskRun desk(folder);
    EXPECT_EQ(desk.status, 2) << c.path << "\n" << desk.err;
    EXPECT_NE(desk.err.find(c.expected), std::string::npos) << desk.err;
    EXPECT_EQ(desk.record, "") << "no screen was shown";
    PriceRun price(folder);
    EXPECT_EQ(price.status, 2) << c.path << "\n" << price.err;
    EXPECT_NE(price.err.find(c.expected), std::string::npos) << price.err;
    if (writer >= 0) ::close(writer);
  }
  // --rates names the file in place of the setting.
  ScopedEnv rates("QUORVELIN_RATES", folder.file("rates.txt"));
  ProgramRun good(folder,
                  "price --rates " + std::string(QUORVELIN_SOURCE_DIR) + "/data/rates-2017.txt",
                  "< /dev/null > " + folder.file("out"));
  EXPECT_EQ(good.status, 0) << good.err;
}

}  // namespace
}  // namespace quorvelin
