#include "tables/reference_data.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "records/messages.hpp"
#include "tables/scoped_env.hpp"
#include "tables/text_file.hpp"
#include "tables/without_file_override.hpp"

namespace quorvelin {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Reference file lines, built field by field with one blank between fields.
std::string cbsa_line(std::string_view code, std::string_view date, std::string_view wage) {
  return std::string(code) + " " + std::string(date) + " " + std::string(wage);
}
std::string hrg_line(std::string_view code, std::string_view date, std::string_view weight,
                     std::string_view code2, std::string_view weight2) {
  return std::string(code) + " " + std::string(date) + " " + std::string(weight) + " " +
         std::string(code2) + " " + std::string(weight2);
}
std::string rev_line(std::string_view code, std::string_view date, std::string_view rate) {
  std::string line = std::string(code) + " " + std::string(date);
  for (int i = 0; i < 8; ++i) line += " " + std::string(rate);
  return line;
}
std::string lines(std::size_t count, const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line + "\n";
  return text;
}

template <typename T>
bool all_ff(const T& area) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&area);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    if (bytes[i] != 0xFF) return false;
  return true;
}

// Points the three external names at files in a temporary folder for one test.
struct ReferenceFolder {
  TempFolder folder;
  ScopedEnv cbsa{"CBSAXFILE", folder.file("cbsa.txt")};
  ScopedEnv hrg{"HRGFILE", folder.file("hrg.txt")};
  ScopedEnv rev{"REVFILE", folder.file("rev.txt")};

  ReferenceFolder(const std::string& cbsa_text, const std::string& hrg_text,
                  const std::string& rev_text) {
    folder.write("cbsa.txt", cbsa_text);
    folder.write("hrg.txt", hrg_text);
    folder.write("rev.txt", rev_text);
  }
};

struct Loaded {
  std::unique_ptr<ReferenceTables> tables = make_reference_tables();
  FileErrors errors{};
  ReferenceLoad load;

  Loaded() { load = load_reference_tables(*tables, errors); }

  // The operator's line for a file, as every front end shows it; empty when there is none.
  std::string line_of(const char* label) const {
    for (const LoadMessage& m : load_messages(errors, load))
      if (m.label == label) return format_load_message(m);
    return {};
  }
};

// A load that would wait or read for ever ends the test binary instead of stalling the suite.
struct Deadline {
  explicit Deadline(unsigned seconds) { ::alarm(seconds); }
  ~Deadline() { ::alarm(0); }
};

const std::string kCbsa = cbsa_line("10180", "20170101", "008100");
const std::string kHrg = hrg_line("1AFK1", "20170101", "005830", "1AFK2", "006120");
const std::string kRev = rev_line("0420", "20170101", "000015505");

TEST(ReferenceLoad, ThreeCbsaLinesLeaveTheRestAndTheSeparatorsHexFF) {
  ReferenceFolder files(cbsa_line("10180", "20160101", "008000") + "\n" +
                            cbsa_line("10180", "20170101", "0.8232") + "\n" +
                            cbsa_line("10200", "20170101", "009000") + "\n",
                        kHrg + "\n", kRev + "\n");
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.any());
  const CbsaTable& t = loaded.tables->cbsa;
  EXPECT_EQ(t.entry(1).cbsax_cbsa.view(), "10180");
  EXPECT_EQ(t.entry(1).cbsax_eff_date.view(), "20160101");
  EXPECT_EQ(t.entry(3).cbsax_cbsa.view(), "10200");
  // A wage index written with a point is stored as read.
  EXPECT_EQ(t.entry(2).cbsax_wage_index.view(), "0.8232");
  for (std::size_t n = 1; n <= 3; ++n) {
    EXPECT_TRUE(all_ff(t.entry(n).sep_5)) << n;
    EXPECT_TRUE(all_ff(t.entry(n).sep_14)) << n;
  }
  for (std::size_t n = 4; n <= kCbsaCapacity; ++n) ASSERT_TRUE(all_ff(t.entry(n))) << n;
}

TEST(ReferenceLoad, WeightsAndRatesGetAPlainLastDigitTheWageIndexDoesNot) {
  ReferenceFolder files(cbsa_line("10180", "20170101", "00810 ") + "\n",
                        hrg_line("1AFK1", "20170101", "00583 ", "1AFK2", "00612{") + "\n",
                        rev_line("0420", "20170101", "00001550 ") + "\n");
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.any());
  EXPECT_EQ(loaded.tables->cbsa.entry(1).cbsax_wage_index.view(), "00810 ");
  const HrgTableEntry& hrg = loaded.tables->hrg.entry(1);
  EXPECT_EQ(hrg.tb_hrg_hrg.view(), "1AFK1");
  EXPECT_EQ(hrg.tb_hrg_wgts.view(), "005830");
  EXPECT_EQ(hrg.tb_hrg_hrg2.view(), "1AFK2");
  EXPECT_EQ(hrg.tb_hrg_wgts2.view(), "00612;");  // low four bits of '{' are 11
  EXPECT_TRUE(all_ff(hrg.sep_21));
  const RevTableEntry& rev = loaded.tables->rev.entry(1);
  EXPECT_EQ(rev.tb_rev_code.view(), "0420");
  EXPECT_EQ(rev.tb_rev_effdate.view(), "20170101");
  EXPECT_EQ(rev.tb_rev_doll_rate_nrural.view(), "000015500");
  EXPECT_EQ(rev.tb_udoll_rate_rural_nosubmit.view(), "000015500");
  EXPECT_TRUE(all_ff(rev.sep_83));
}

TEST(ReferenceLoad, LineEndsShortLinesAndLongLines) {
  ReferenceFolder files(cbsa_line("10180", "20170101", "008100") + "\r\n" +     // CR LF
                            cbsa_line("10190", "20170101", "00820") + "\r\n" +  // short, CR LF
                            "10200\n" +                                         // code only
                            cbsa_line("10300", "20170101", "008300") + std::string(200, 'x') +
                            "\n" + cbsa_line("10400", "20170101", "008400"),  // no newline
                        kHrg, kRev);
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.any());
  const CbsaTable& t = loaded.tables->cbsa;
  EXPECT_EQ(t.entry(1).cbsax_wage_index.view(), "008100");
  EXPECT_EQ(t.entry(2).cbsax_wage_index.view(), "00820 ");
  EXPECT_EQ(t.entry(3).cbsax_cbsa.view(), "10200");
  EXPECT_EQ(t.entry(3).cbsax_eff_date.view(), "        ");
  EXPECT_EQ(t.entry(3).cbsax_wage_index.view(), "      ");
  EXPECT_EQ(t.entry(4).cbsax_wage_index.view(), "008300");
  EXPECT_EQ(t.entry(5).cbsax_cbsa.view(), "10400");
  EXPECT_EQ(t.entry(5).cbsax_wage_index.view(), "008400");
  EXPECT_TRUE(all_ff(t.entry(6)));
  EXPECT_EQ(loaded.tables->hrg.entry(1).tb_hrg_wgts2.view(), "006120");
  EXPECT_TRUE(all_ff(loaded.tables->hrg.entry(2)));
}

// Bytes outside printable ASCII (UTF-8, hex FF, a zero byte, a lone CR) are characters like any
// other: stored as read, never an end of line, and the lines after them still load.
TEST(ReferenceLoad, NonAsciiBytesAreStoredAsReadAndLoseNoLine) {
  const std::string odd_code = std::string("1\xC3\xA9") + '\0' + "\xFF";
  ReferenceFolder files(
      cbsa_line(odd_code, "2017\r101", "00810\x80") + "\n" + kCbsa + "\n",
      hrg_line("1AFK1", "20170101", "\xFF\xFF\xFF\xFF\xFF\xFF", odd_code, "00612\xB9") + "\n" +
          kHrg + "\n",
      rev_line("04\xE9" + std::string(1, '\0'), "20170101", "00001550\xB5") + "\n" + kRev + "\n");
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.any());
  const CbsaTable& cbsa = loaded.tables->cbsa;
  EXPECT_EQ(cbsa.entry(1).cbsax_cbsa.view(), odd_code);
  EXPECT_EQ(cbsa.entry(1).cbsax_eff_date.view(), "2017\r101");
  EXPECT_EQ(cbsa.entry(1).cbsax_wage_index.view(), "00810\x80");  // stored as read
  EXPECT_EQ(cbsa.entry(2).cbsax_cbsa.view(), "10180");
  const HrgTableEntry& hrg = loaded.tables->hrg.entry(1);
  EXPECT_EQ(hrg.tb_hrg_wgts.view(), "\xFF\xFF\xFF\xFF\xFF?");  // low four bits of FF are 15
  EXPECT_EQ(hrg.tb_hrg_hrg2.view(), odd_code);
  EXPECT_EQ(hrg.tb_hrg_wgts2.view(), "006129");
  EXPECT_EQ(loaded.tables->hrg.entry(2).tb_hrg_hrg.view(), "1AFK1");
  const RevTableEntry& rev = loaded.tables->rev.entry(1);
  EXPECT_EQ(rev.tb_rev_code.view(), std::string("04\xE9") + '\0');
  EXPECT_EQ(rev.tb_rev_doll_rate_nrural.view(), "000015505");
  EXPECT_EQ(loaded.tables->rev.entry(2).tb_rev_code.view(), "0420");
  EXPECT_TRUE(all_ff(loaded.tables->rev.entry(3)));
}

TEST(ReferenceLoad, EmptyFilesOpenAndLeaveTheirTablesHexFF) {
  ReferenceFolder files("", "", "");
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.any());
  EXPECT_TRUE(all_ff(loaded.tables->cbsa));
  EXPECT_TRUE(all_ff(loaded.tables->hrg));
  EXPECT_TRUE(all_ff(loaded.tables->rev));
}

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(ReferenceLoad, EveryFailingFileIsRecordedUnderItsOwnLabel) {
  struct Case {
    const char* missing;  // external name pointed at a file that does not exist
    int block;
    const char* label;
  };
  for (const Case& c : {Case{"CBSAXFILE", 0, "CBSA File"}, Case{"HRGFILE", 1, "HRG File"},
                        Case{"REVFILE", 2, "REV File"}}) {
    ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
    ScopedEnv missing(c.missing, files.folder.file("absent.txt"));
    Loaded loaded;
    for (int b = 0; b < 3; ++b) {
      const FileErrorBlock& block = loaded.errors.files[b];
      if (b != c.block) {
        EXPECT_FALSE(block.recorded()) << c.missing << " block " << b;
        continue;
      }
      EXPECT_EQ(block.wk_file_error_label.str(), padded(c.label, 15));
      EXPECT_EQ(block.wk_file_error_status.str(), "35");
      EXPECT_EQ(block.wk_file_error_text.str(),
                padded("File cannot be opened because it does not exist.", 69));
      EXPECT_EQ(block.wk_file_error_flag.str(), "Y");
    }
    // The other files still load.
    EXPECT_EQ(loaded.tables->rev.entry(1).tb_rev_code.equals("0420"), c.block != 2) << c.missing;
    EXPECT_EQ(loaded.tables->cbsa.entry(1).cbsax_cbsa.equals("10180"), c.block != 0);
  }
}

TEST(ReferenceLoad, AllThreeMissingRecordThreeBlocks) {
  TempFolder folder;
  ScopedEnv cbsa("CBSAXFILE", folder.file("a"));
  ScopedEnv hrg("HRGFILE", folder.file("b"));
  ScopedEnv rev("REVFILE", folder.file("c"));
  Loaded loaded;
  EXPECT_EQ(loaded.errors.files[0].wk_file_error_label.str(), padded("CBSA File", 15));
  EXPECT_EQ(loaded.errors.files[1].wk_file_error_label.str(), padded("HRG File", 15));
  EXPECT_EQ(loaded.errors.files[2].wk_file_error_label.str(), padded("REV File", 15));
  for (const FileErrorBlock& block : loaded.errors.files) EXPECT_TRUE(block.recorded());
  EXPECT_TRUE(all_ff(loaded.tables->cbsa));
}

TEST(ReferenceLoad, AFolderOrAnUnreadableFileIsAnOpenFailure) {
  ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
  ::mkdir(files.folder.file("folder").c_str(), 0755);
  ScopedEnv folder("HRGFILE", files.folder.file("folder"));
  const std::string locked = files.folder.write("locked.txt", kRev + "\n");
  ::chmod(locked.c_str(), 0);
  ScopedEnv rev("REVFILE", locked);
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.files[0].recorded());
  EXPECT_EQ(loaded.errors.files[1].wk_file_error_status.str(), "37");
  EXPECT_EQ(loaded.errors.files[1].wk_file_error_text.str(),
            padded("File cannot be opened with the specified open mode.", 69));
  EXPECT_TRUE(all_ff(loaded.tables->hrg));
  if (::geteuid() != 0) {  // the superuser reads any file
    EXPECT_EQ(loaded.errors.files[2].wk_file_error_status.str(), "37");
    EXPECT_TRUE(all_ff(loaded.tables->rev));
  }
}

TEST(ReferenceLoad, AReadFailureEndsTheLoadOfThatFile) {
  ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
  // Opens as a file, but reading its first bytes fails with an I/O error.
  ScopedEnv rev("REVFILE", "/proc/self/mem");
  Loaded loaded;
  EXPECT_EQ(loaded.errors.files[2].wk_file_error_status.str(), "30");
  EXPECT_EQ(loaded.errors.files[2].wk_file_error_text.str(),
            padded("An I/O error has been encountered.", 69));
  EXPECT_TRUE(all_ff(loaded.tables->rev));
  EXPECT_FALSE(loaded.errors.files[0].recorded());
}

TEST(ReferenceLoad, ExactCapacityLoadsAndTheNextRecordIsAnError) {
  struct Case {
    const char* external_name;
    int block;
    std::string line;
    std::size_t capacity;
    const char* key_field;
  };
  const Case cases[] = {{"CBSAXFILE", 0, kCbsa, kCbsaCapacity, "CBSAX-CBSA"},
                        {"HRGFILE", 1, kHrg, kHrgCapacity, "TB-HRG-HRG"},
                        {"REVFILE", 2, kRev, kRevCapacity, "TB-REV-CODE"}};
  for (const Case& c : cases) {
    for (std::size_t records : {c.capacity, c.capacity + 1, c.capacity + 50}) {
      ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
      // The last record that fits is marked so that its place can be checked.
      std::string text = lines(c.capacity - 1, c.line) + "LAST" + c.line.substr(4) + "\n" +
                         lines(records - c.capacity, c.line);
      ScopedEnv file(c.external_name, files.folder.write("full.txt", text));
      Loaded loaded;
      const FileErrorBlock& block = loaded.errors.files[c.block];
      const char* last = c.block == 0   ? loaded.tables->cbsa.entry(c.capacity).cbsax_cbsa.chars
                         : c.block == 1 ? loaded.tables->hrg.entry(c.capacity).tb_hrg_hrg.chars
                                        : loaded.tables->rev.entry(c.capacity).tb_rev_code.chars;
      EXPECT_EQ(std::string_view(last, 4), "LAST") << c.key_field << " " << records;
      if (records == c.capacity) {
        EXPECT_FALSE(loaded.errors.any()) << c.key_field;
        continue;
      }
      EXPECT_EQ(block.wk_file_error_status.str(), "34") << c.key_field;
      const std::string message = block.wk_file_error_text.str();
      EXPECT_NE(message.find(c.key_field), std::string::npos) << message;
      EXPECT_NE(message.find("record " + std::to_string(c.capacity + 1)), std::string::npos)
          << message;
      EXPECT_EQ(loaded.errors.any(), true);
    }
  }
}

// Anything but a regular file once read for ever (/dev/zero), or waited in its open for a
// writer (a FIFO); each is now refused at once with status 37 and a line that names the path
// and says what it is.
TEST(ReferenceLoad, AnythingButARegularFileIsRefusedAtOnceWithStatus37) {
  ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
  const std::string fifo = files.folder.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::mkdir(files.folder.file("folder").c_str(), 0755);
  struct Case {
    std::string path;
    bool writer;  // a writer holds the FIFO open and never writes nor closes
    const char* said;
  };
  const Case cases[] = {{"/dev/zero", false, "is a character device, not a regular file."},
                        {fifo, false, "is a FIFO (named pipe), not a regular file."},
                        {fifo, true, "is a FIFO (named pipe), not a regular file."},
                        {files.folder.file("folder"), false, "is a folder, not a file."}};
  for (const Case& c : cases) {
    const int writer = c.writer ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
    ScopedEnv cbsa("CBSAXFILE", c.path);
    Deadline deadline(20);
    Loaded loaded;
    if (writer >= 0) ::close(writer);
    EXPECT_EQ(loaded.errors.files[0].wk_file_error_status.str(), "37") << c.path;
    EXPECT_EQ(loaded.line_of("CBSA File"),
              "CBSA File " + c.path +
                  ": status 37: File cannot be opened with the specified open mode. The file " +
                  c.said)
        << c.writer;
    EXPECT_TRUE(all_ff(loaded.tables->cbsa)) << c.path;
    EXPECT_EQ(loaded.tables->hrg.entry(1).tb_hrg_hrg.view(), "1AFK1");  // the others load
  }
}

// A file without line ends was read whole as one line; now a line is refused once it runs well
// past its record, and the records before it stay loaded.
TEST(ReferenceLoad, ALineFarLongerThanItsRecordEndsTheLoadOfThatFile) {
  const std::string endless(3 << 20, 'x');
  for (const std::string& before : {std::string(), kRev + "\n" + kRev + "\n"}) {
    ReferenceFolder files(kCbsa + "\n", kHrg + "\n", before + endless);
    Loaded loaded;
    const FileErrorBlock& block = loaded.errors.files[2];
    EXPECT_EQ(block.wk_file_error_status.str(), "04");
    const std::size_t line = before.empty() ? 1 : 3;
    EXPECT_EQ(loaded.line_of("REV File"),
              "REV File " + files.folder.file("rev.txt") +
                  ": status 04: The length of the record being processed is invalid. Line " +
                  std::to_string(line) + " is longer than " + std::to_string(93 + kLineSlack) +
                  " characters (a record has 93).");
    EXPECT_EQ(loaded.tables->rev.entry(2).tb_rev_code.equals("0420"), !before.empty());
    EXPECT_TRUE(all_ff(loaded.tables->rev.entry(3)));
  }
  // Within the slack a long line is a record like any other.
  ReferenceFolder files(kCbsa + std::string(kLineSlack, ' ') + "\n", kHrg + "\n", kRev + "\n");
  Loaded loaded;
  EXPECT_FALSE(loaded.errors.any());
}

// Permission refused is status 37 with the reason. The superuser reads any file, so the load
// runs in a child that has given up the capabilities that let it.
TEST(ReferenceLoad, AFileThatMayNotBeReadIsStatus37WithTheReason) {
  ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
  ASSERT_EQ(::chmod(files.folder.file("hrg.txt").c_str(), 0), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!testing::drop_file_override()) ::_exit(3);
    Loaded loaded;
    const bool refused = loaded.errors.files[1].wk_file_error_status.str() == "37" &&
                         loaded.line_of("HRG File") ==
                             "HRG File " + files.folder.file("hrg.txt") +
                                 ": status 37: File cannot be opened with the specified open "
                                 "mode. The file cannot be opened: Permission denied.";
    ::_exit(refused && !loaded.errors.files[0].recorded() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop the file capabilities to test a permission";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unreadable HRG file was not reported as status 37";
}

// A table that loaded nothing a lookup can use is a warning, not an error: every claim would
// fail in it, so the operator is told the file and why.
TEST(ReferenceLoad, ATableWithoutAnEntryToPriceWithIsAWarningOfItsFile) {
  struct Case {
    std::string hrg_text;
    std::string warning;  // after "HRG File PATH: "; empty: none
  };
  const Case cases[] = {
      {"", "no entries loaded: the file is empty."},
      {"\x7f"
       "ELF\x02\x01\n\xff\xfe garbage\n",
       "no entries loaded: none of its 2 records has an effective date of eight digits."},
      {"1AFK1 2017-1-1 005830\n" + kHrg + "\n", ""},
  };
  for (const Case& c : cases) {
    ReferenceFolder files(kCbsa + "\n", c.hrg_text, kRev + "\n");
    Loaded loaded;
    EXPECT_FALSE(loaded.errors.any());
    const std::vector<LoadMessage> messages = load_messages(loaded.errors, loaded.load);
    if (c.warning.empty()) {
      EXPECT_TRUE(messages.empty()) << format_load_message(messages.front());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u) << c.warning;
    EXPECT_EQ(format_load_message(messages[0]),
              "HRG File " + files.folder.file("hrg.txt") + ": " + c.warning);
  }
  // A file that failed is said once, by its error.
  ReferenceFolder files(kCbsa + "\n", kHrg + "\n", kRev + "\n");
  ScopedEnv missing("HRGFILE", files.folder.file("absent.txt"));
  Loaded loaded;
  ASSERT_EQ(load_messages(loaded.errors, loaded.load).size(), 1u);
  EXPECT_EQ(loaded.line_of("HRG File"),
            "HRG File " + files.folder.file("absent.txt") +
                ": status 35: File cannot be opened because it does not exist.");
}

}  // namespace
}  // namespace quorvelin
