// `quorvelin price` and `quorvelin convert` run as programs: formats, statuses, errors, files,
// threads, memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>

#include "batch/json_lines.hpp"
#include "formats/claims_read_back.hpp"
#include "records/claim_builder.hpp"
#include "tables/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::json_lines;
using testing::ScopedEnv;
using testing::TempFolder;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Exit {
  int status;        // exit status, -1 when ended by a signal
  long peak_rss_kb;  // the largest resident size of the command
};

// Runs `command` with /bin/sh and measures it alone.
Exit run_measured(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// Small reference files in a temporary folder, named by the settings for the whole test.
struct PriceRun {
  TempFolder folder;
  ScopedEnv cbsa{"CBSAXFILE", folder.write("cbsa.txt", "10180 20170101 008100\n")};
  ScopedEnv hrg{"HRGFILE", folder.write("hrg.txt", "1AFK  20170101 005830 1AFK  006120\n")};
  ScopedEnv rev{"REVFILE", folder.write("rev.txt",
                                        "0420 20170101 000015505 000015970 000015203 000015659 "
                                        "000005078 000005230 000004979 000005128\n")};
  ScopedEnv modules{"QUORVELIN_MODULES", std::nullopt};
  std::string out;
  std::string err;

  // Runs `quorvelin <command> <arguments> < input`; returns its exit status.
  int run(const std::string& command, const std::string& input, const std::string& arguments) {
    const std::string in = folder.write("input", input);
    const std::string line = std::string(QUORVELIN_EXECUTABLE) + " " + command + " " + arguments +
                             " < " + in + " > " + folder.file("out") + " 2> " + folder.file("err");
    const int status = std::system(line.c_str());
    out = slurp(folder.file("out"));
    err = slurp(folder.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int price(const std::string& input, const std::string& arguments) {
    return run("price", input, arguments);
  }
};

std::string claims_file(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += testing::numbered_claim(n).line();
  return text;
}

// An initial claim of 2017 that the small tables of PriceRun price (return code 05).
std::string paid_claim_line() {
  testing::ClaimBuilder claim = testing::standard_claim_2017();
  claim.set("hha_tob", "322");
  for (int n = 2; n <= 6; ++n) claim.set("hha_revenue_code_" + std::to_string(n), "");
  return claim.line();
}

// Sanitizers keep shadow memory and freed blocks: memory bounds are shown in normal builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif

// The claims of a claim file as records, and the error that stopped the reading, as one
// reader going through the file a claim at a time finds them.
struct ReadBackOfFile {
  std::string records;
  std::string error;
};

ReadBackOfFile read_in_order(const std::string& text, ClaimFormat from) {
  testing::ReadBack back = testing::read_claims_back(text, from);
  ReadBackOfFile file{{}, std::move(back.error)};
  for (const ClaimRecord& claim : back.claims) file.records += testing::record_line(claim);
  return file;
}

TEST(PriceCommand, EchoesA650ByteRecordAsItStandsAfterPricing) {
  PriceRun run;
  const std::string record = testing::numbered_claim(7).line();
  ASSERT_EQ(run.price(record, "--quiet"), 0) << run.err;
  ASSERT_EQ(run.out.size(), 651u);
  EXPECT_EQ(run.out.back(), '\n');
  // Nothing before the case-mix entries is changed by pricing.
  const std::size_t head = offsetof(ClaimRecord, hha_hrg_data);
  EXPECT_EQ(run.out.substr(0, head), record.substr(0, head));
  EXPECT_EQ(run.err, "");
}

TEST(PriceCommand, RecordToCsvToRecordKeepsTheBytes) {
  PriceRun run;
  const std::string input = claims_file(40);
  ASSERT_EQ(run.price(input, "--to record"), 0) << run.err;
  const std::string priced = run.out;
  // Pricing the priced records again is what the CSV's way back does as well.
  ASSERT_EQ(run.price(priced, "--to record"), 0) << run.err;
  const std::string twice = run.out;
  for (const char* digits : {"", "--digits"}) {
    ASSERT_EQ(run.price(input, std::string("--to csv ") + digits), 0) << run.err;
    const std::string csv = run.out;
    ASSERT_EQ(run.price(csv, std::string("--from csv --to record ") + digits), 0) << run.err;
    EXPECT_TRUE(run.out == twice) << digits;
  }
}

TEST(PriceCommand, CsvAndJsonLinesCarryReadableNumbersStatusMessageWageIndexAndCalculator) {
  PriceRun run;
  const std::string csv_in =
      "hha_claim_id,hha_tob,hha_cbsa,hha_serv_from_date,hha_serv_thru_date,hha_admit_date,"
      "hha_init_pay_indicator,hha_hrg_input_code_1,hha_revenue_qty_cov_visits_1\n"
      "A1,322,10180,20170301,20170301,20170301,0,1AFKS,5\n";
  ASSERT_EQ(run.price(csv_in, "--from csv --to csv"), 0) << run.err;
  std::istringstream lines(run.out);
  std::string header, row, extra;
  std::getline(lines, header);
  std::getline(lines, row);
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_EQ(header.substr(0, 29), "hha_claim_id,hha_provider_id,");
  for (const char* column :
       {",hha_rtc,", ",hha_total_payment,", ",hha_hrg_pay_6,",
        ",pricing_status,wk_return_message,hold_cbsa_wageind,calculator,hha_reserved_id,"
        "filler_36,filler_50,filler_599"})
    EXPECT_NE(header.find(column), std::string::npos) << column;
  EXPECT_EQ(row.substr(0, 10), "A1,,322,,0");
  const std::size_t rtc_column = static_cast<std::size_t>(
      std::count(header.begin(), header.begin() + header.find(",hha_rtc,") + 1, ','));
  std::istringstream cells(row);
  std::string cell;
  for (std::size_t i = 0; i <= rtc_column; ++i) std::getline(cells, cell, ',');
  EXPECT_EQ(cell, "05") << "the return code as its two characters";
  EXPECT_NE(row.find(",priced,\"INITIAL PERCENTAGE PAYMENT, 60%.\",0.8100,HHCAL170,"),
            std::string::npos)
      << row;

  ASSERT_EQ(run.price(csv_in, "--from csv --to jsonl"), 0) << run.err;
  const std::vector<nlohmann::json> objects = json_lines(run.out);
  ASSERT_EQ(objects.size(), 1u);
  const nlohmann::json& line = objects[0];
  EXPECT_EQ(line["hha_claim_id"], "A1");
  EXPECT_EQ(line["hha_cbsa"], "10180");
  EXPECT_EQ(line["hha_revenue_qty_cov_visits_1"], 5);
  EXPECT_EQ(line["hha_rtc"], "05");
  EXPECT_EQ(line["hha_revenue_earliest_date_1"], "00000000");
  EXPECT_EQ(line["pricing_status"], "priced");
  EXPECT_EQ(line["calculator"], "HHCAL170");
  EXPECT_EQ(line["wk_return_message"], "INITIAL PERCENTAGE PAYMENT, 60%.");
  EXPECT_TRUE(line["trace"].is_object());
  // The numbers are JSON numbers in the exact decimal text.
  EXPECT_NE(run.out.find("\"hold_cbsa_wageind\":0.8100,"), std::string::npos);
  EXPECT_NE(run.out.find("\"hha_hrg_wgts_1\":0.5830,"), std::string::npos) << run.out;

  // --digits: the record's own digit strings.
  ASSERT_EQ(run.price(csv_in, "--from csv --to jsonl --digits"), 0) << run.err;
  EXPECT_EQ(json_lines(run.out)[0]["hha_revenue_qty_cov_visits_1"], "005");
  EXPECT_EQ(json_lines(run.out)[0]["hold_cbsa_wageind"], "008100");

  // Text bytes outside printable ASCII come in the raw form, so the line is ASCII JSON.
  const std::string odd =
      testing::ClaimBuilder().set("hha_claim_id", "\x01\xe9\"\\").set("hha_tob", "329").line();
  ASSERT_EQ(run.price(odd, "--to jsonl"), 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["hha_claim_id"], R"(raw:\x01\xE9"\\)");
  EXPECT_EQ(nlohmann::json::parse(run.out)["pricing_status"], "rejected");
}

TEST(PriceCommand, AMalformedClaimStopsTheRunAfterWritingEveryClaimBeforeIt) {
  PriceRun run;
  const std::string good = claims_file(5000);
  EXPECT_EQ(run.price(good + std::string(100, 'x') + "\n" + claims_file(3), "--jobs 3"), 2);
  EXPECT_NE(run.err.find("record 5001: its 651st byte is"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("a line of this file ends after 100 bytes"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("5000 claims read"), std::string::npos) << run.err;
  ASSERT_EQ(run.out.size(), 5000u * 651);
  ASSERT_EQ(run.price(good, "--jobs 1"), 0);
  const std::string expected = run.out;
  run.price(good + std::string(100, 'x') + "\n", "--jobs 3");
  EXPECT_EQ(run.out, expected);

  const std::string csv = "hha_tob,hha_cbsa\n329,10180\n322,10180\n329,101800\n329,10180\n";
  EXPECT_EQ(run.price(csv, "--from csv --to csv"), 2);
  EXPECT_NE(run.err.find("claim 3 (line 4), field hha_cbsa: \"101800\" is 6 characters"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);  // header and two rows
}

TEST(PriceCommand, JobsGiveTheSameBytesAsOneThreadInEveryFormat) {
  PriceRun run;
  const std::string records = claims_file(9000);  // more claims than one round of blocks
  ASSERT_EQ(run.price(records, "--quiet --to csv"), 0);
  const std::string csv = run.out;
  for (const auto& [input, from] : {std::pair{records, "record"}, std::pair{csv, "csv"}}) {
    for (const char* to : {"record", "csv", "jsonl"}) {
      const std::string formats = std::string(" --quiet --from ") + from + " --to " + to;
      ASSERT_EQ(run.price(input, "--jobs 1" + formats), 0) << run.err;
      const std::string one = run.out;
      for (const char* jobs : {"2", "7", "0"}) {
        ASSERT_EQ(run.price(input, std::string("--jobs ") + jobs + formats), 0);
        EXPECT_TRUE(run.out == one) << formats << " with --jobs " << jobs;
      }
    }
  }
}

TEST(PriceCommand, AReferenceFileThatCannotBeLoadedStopsBeforePricing) {
  PriceRun run;
  ScopedEnv missing("HRGFILE", run.folder.file("absent.txt"));
  ScopedEnv folder("REVFILE", run.folder.path().string());
  EXPECT_EQ(run.price(claims_file(2), ""), 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("HRG File " + run.folder.file("absent.txt") +
                         ": status 35: File cannot be opened because it does not exist."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("REV File " + run.folder.path().string() + ": status 37"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("CBSA File"), std::string::npos) << run.err;
}

// An installation whose module of 2016 lacks its entry point: the claims are written with what
// the driver looked up, no payment and the not-priced message; the module is reported once,
// with its count and first record.
TEST(PriceCommand, AClaimWhoseCalculatorCannotBeCalledIsNotPricedAndReportedOncePerModule) {
  PriceRun run;
  ScopedEnv cbsa("CBSAXFILE",
                 run.folder.write("cbsa16.txt", "10180 20160101 008100\n10180 20170101 008100\n"));
  ScopedEnv hrg("HRGFILE", run.folder.write("hrg16.txt",
                                            "1AFK  20160101 005830 1AFK  006120\n"
                                            "1AFK  20170101 005830 1AFK  006120\n"));
  const std::string modules = run.folder.file("modules");
  std::filesystem::create_directory(modules);
  // A module of 2015 built without its entry point, installed under the name of 2016.
  std::filesystem::copy_file(std::string(QUORVELIN_TEST_MODULES) + "/HHCAL152.so",
                             modules + "/HHCAL160.so");
  ScopedEnv folder("QUORVELIN_MODULES", modules);
  const std::string older = testing::numbered_claim(3)
                                .set("hha_serv_from_date", "20161001")
                                .set("hha_admit_date", "20161001")
                                .set("hha_serv_thru_date", "20161115")
                                .line();
  const std::string priced = paid_claim_line();
  const std::string rejected = testing::numbered_claim(1).set("hha_tob", "999").line();
  std::string input = older + priced + rejected;
  for (int n = 0; n < 997; ++n) input += older;
  EXPECT_EQ(run.price(input, "--jobs 4"), 1);
  ASSERT_EQ(run.out.size(), 1000u * 651);
  const auto chars = [&](const char* name) {
    const ClaimField& f = testing::claim_field_named(name);
    return run.out.substr(f.offset, f.width);
  };
  EXPECT_EQ(chars("hha_claim_id"), "C100003     ");
  EXPECT_EQ(chars("hha_rtc"), "00");
  EXPECT_EQ(chars("hha_total_payment"), "000000000");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 5) << run.err;
  for (const char* part :
       {"998 claim(s) routed to HHCAL160 not priced, the first record 1 (through date 20161115)",
        "no entry point HHCAL160", "1000 claims read: 1 priced, 1 rejected, 998 not priced",
        "998 claim(s) could not be priced", "QUORVELIN_MODULES"})
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;

  ASSERT_EQ(run.price(older + priced + rejected, "--to jsonl"), 1);
  const std::vector<nlohmann::json> lines = json_lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["pricing_status"], "not_priced");
  const std::string message = lines[0]["wk_return_message"];
  EXPECT_TRUE(message.starts_with("The calculator HHCAL160 for through date 20161115")) << message;
  EXPECT_NE(message.find("no entry point HHCAL160"), std::string::npos) << message;
  EXPECT_EQ(lines[1]["pricing_status"], "priced");
  EXPECT_EQ(lines[2]["pricing_status"], "rejected");
  EXPECT_EQ(lines[2]["wk_return_message"], "INVALID TOB .");

  // Quiet: no line a module, no summary; only the one line that says why the run exits 1.
  ASSERT_EQ(run.price(older + priced + rejected, "--quiet"), 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("1 claim(s) could not be priced"), std::string::npos) << run.err;
}

TEST(PriceCommand, TheOutputIsNeverTheInputAndTheInputIsLeftAsItWas) {
  PriceRun run;
  const std::string claims = claims_file(3);
  const std::string input = run.folder.write("claims.dat", claims);
  const std::string q = QUORVELIN_EXECUTABLE;
  const std::string err = " 2> " + run.folder.file("err");
  for (const std::string& command :
       {q + " price --output " + input + " < " + input,
        q + " price --input " + input + " >> " + input, q + " price < " + input + " >> " + input,
        q + " price --input " + input + " --output " + input,
        q + " convert --to csv --input " + input + " --output " + input}) {
    EXPECT_EQ(run_measured(command + err).status, 2) << command;
    EXPECT_NE(slurp(run.folder.file("err")).find("is the input file"), std::string::npos)
        << command << ": " << slurp(run.folder.file("err"));
    EXPECT_EQ(slurp(input), claims) << command;
  }
  // A named output is emptied once it is known to be another file.
  const std::string output = run.folder.write("priced.dat", std::string(10000, 'z'));
  ASSERT_EQ(run.price("", "--input " + input + " --output " + output), 0) << run.err;
  EXPECT_EQ(slurp(output).size(), 3u * 651);
  EXPECT_EQ(run_measured(q + " price --quiet < /dev/null > /dev/null").status, 0);
  EXPECT_EQ(run.price("", "--input " + run.folder.file("none.dat")), 2);
  EXPECT_NE(run.err.find("cannot open the input"), std::string::npos) << run.err;
}

// The summary was once written at the end over whatever it named: `--summary` naming the input
// left the claims replaced by the summary, and naming the output replaced the priced claims.
TEST(PriceCommand, TheSummaryIsNeverTheInputNorTheOutput) {
  PriceRun run;
  const std::string claims = claims_file(3);
  const std::string input = run.folder.write("claims.dat", claims);
  const std::string output = run.folder.write("priced.dat", "kept");
  const std::string q = QUORVELIN_EXECUTABLE + std::string(" price ");
  const std::string err = run.folder.file("err");
  const std::pair<std::string, std::string> cases[] = {
      {"--input " + input + " --output " + output + " --summary " + input, "the input file"},
      {"--summary " + input + " --output " + output + " < " + input, "the input file"},
      {"--input " + input + " --output " + output + " --summary " + output, "the output file"},
      {"--input " + input + " --summary " + output + " >> " + output, "the output file"},
  };
  for (const auto& [arguments, what] : cases) {
    EXPECT_EQ(run_measured(q + arguments + " 2> " + err).status, 2) << arguments;
    EXPECT_NE(slurp(err).find("the summary "), std::string::npos) << slurp(err);
    EXPECT_NE(slurp(err).find(what), std::string::npos) << slurp(err);
    EXPECT_EQ(slurp(input), claims) << arguments;
    EXPECT_EQ(slurp(output), "kept") << arguments;
  }
}

// A full disk and a reader that went away stop the run with the reason: no claim is counted
// as written that was not.
TEST(PriceCommand, AnOutputThatCannotBeWrittenStopsTheRunWithTheReason) {
  PriceRun run;
  const std::string input = run.folder.write("claims.dat", claims_file(3000));
  const std::string q = QUORVELIN_EXECUTABLE;
  for (const char* to : {"record", "csv", "jsonl"}) {
    const std::string formats = std::string(" price --to ") + to + " --input " + input;
    const std::string err = run.folder.file("err");
    EXPECT_EQ(run_measured(q + formats + " > /dev/full 2> " + err).status, 2) << to;
    EXPECT_NE(slurp(err).find("cannot write the output (standard output): No space left on device"),
              std::string::npos)
        << slurp(err);
    EXPECT_NE(slurp(err).find("after 0 claim(s) had been written"), std::string::npos)
        << slurp(err);
    EXPECT_EQ(slurp(err).find("claims read"), std::string::npos) << slurp(err);
    EXPECT_EQ(run_measured(q + formats + " --output /dev/full 2> " + err).status, 2) << to;
    EXPECT_NE(slurp(err).find("cannot write the output /dev/full"), std::string::npos);

    const std::string piped = "bash -c '" + q + formats + " 2> " + err +
                              " | head -c 1000 > /dev/null; exit ${PIPESTATUS[0]}'";
    EXPECT_EQ(run_measured(piped).status, 2) << to;
    EXPECT_NE(slurp(err).find("Broken pipe"), std::string::npos) << slurp(err);
  }
}

TEST(PriceCommand, AnOutputWhoseClosingFailsCountsNoClaimAsWritten) {
  PriceRun run;
  const std::string input = run.folder.write("claims.dat", claims_file(10));
  const std::string output = run.folder.file("priced.dat");
  const std::string summary = run.folder.file("summary.json");
  const std::string err = run.folder.file("err");
  const std::string command = std::string("LD_PRELOAD=") + QUORVELIN_FAILING_CLOSE +
                              " ASAN_OPTIONS=verify_asan_link_order=0 " + QUORVELIN_EXECUTABLE +
                              " price --input " + input + " --output " + output + " --summary " +
                              summary + " 2> " + err;
  EXPECT_EQ(run_measured(command).status, 2);
  EXPECT_NE(
      slurp(err).find("cannot write the output " + output + ": Input/output error on closing it"),
      std::string::npos)
      << slurp(err);
  EXPECT_EQ(slurp(err).find("claims read"), std::string::npos) << slurp(err);
  const nlohmann::json json = nlohmann::json::parse(slurp(summary));
  EXPECT_EQ(json["complete"], false);
  EXPECT_EQ(json["claims_read"], 0);
}

// A read of the input that fails partway (a failing disk) stops the run with the reason, after
// the claims read whole before it. The bytes of the claim the failure cut short were once
// judged as a record that ends early or a row of too few values.
TEST(PriceCommand, AnInputWhoseReadFailsStopsWithTheReasonAfterTheWholeClaims) {
  PriceRun run;
  const std::string csv = slurp(std::string(QUORVELIN_SOURCE_DIR) + "/data/example-claims.csv");
  // The stand-in read gives the first 1000 bytes, then fails.
  const std::string head = csv.substr(0, 1000);
  const auto whole_rows = std::count(head.begin(), head.end(), '\n') - 1;
  struct Case {
    const char* arguments;
    std::string input;
    std::size_t claims_written;  // lines of output
  };
  const Case cases[] = {
      {"price --input IN", claims_file(5), 1000 / 651},
      {"price --jobs 1 < IN", claims_file(5), 1000 / 651},
      {"convert --to csv --input IN", claims_file(5), 1 + 1000 / 651},
      {"price --from csv --to csv --input IN", csv, 1 + static_cast<std::size_t>(whole_rows)},
      {"price --from csv --to jsonl --jobs 1 < IN", csv, static_cast<std::size_t>(whole_rows)},
  };
  for (const Case& c : cases) {
    const std::string input = run.folder.write("input", c.input);
    std::string arguments = c.arguments;
    arguments.replace(arguments.find("IN"), 2, input);
    const std::string err = run.folder.file("err");
    const std::string out = run.folder.file("out");
    const std::string command = std::string("LD_PRELOAD=") + QUORVELIN_FAULTY_READ +
                                " QUORVELIN_FAULTY_FILE=" + input + " QUORVELIN_FAULT=eio" +
                                " ASAN_OPTIONS=verify_asan_link_order=0 " + QUORVELIN_EXECUTABLE +
                                " " + arguments + " > " + out + " 2> " + err;
    EXPECT_EQ(run_measured(command).status, 2) << c.arguments;
    EXPECT_NE(slurp(err).find("read failed: Input/output error"), std::string::npos)
        << c.arguments << "\n"
        << slurp(err);
    EXPECT_NE(slurp(err).find("every claim before it has been written"), std::string::npos)
        << slurp(err);
    const std::string written = slurp(out);
    EXPECT_EQ(static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')),
              c.claims_written)
        << c.arguments << "\n"
        << slurp(err);
  }
}

TEST(PriceCommand, MemoryStaysBoundedWithAnUnclosedQuoteAndWithManyThreads) {
  PriceRun run;
  // An open quote, then 64 MB without another quote. The files are written by parts, so
  // that the test itself stays small: a measured command starts as a copy of it.
  const std::string in = run.folder.file("open.csv");
  {
    std::ofstream file(in, std::ios::binary);
    file << "hha_tob,hha_claim_id\n329,A\n329,\"B\n";
    const std::string rows = [] {
      std::string r;
      for (int n = 0; n < 1000; ++n) r += "329,C\n";
      return r;
    }();
    for (int n = 0; n < 11000; ++n) file << rows;
  }
  const std::string q = QUORVELIN_EXECUTABLE;
  const std::string err = run.folder.file("err");
  const Exit open =
      run_measured(q + " price --from csv --to csv --input " + in + " > /dev/null 2> " + err);
  EXPECT_EQ(open.status, 2);
  EXPECT_NE(slurp(err).find("claim 2 (line 3): a quoted value is not closed within 262144 bytes"),
            std::string::npos)
      << slurp(err);
  if (kMemoryMeasured) {
    EXPECT_LT(open.peak_rss_kb, 48 * 1024);
  }

  const std::string claims = run.folder.file("claims.dat");
  {
    std::ofstream file(claims, std::ios::binary);
    for (int n = 0; n < 20; ++n) file << claims_file(1000);
  }
  const Exit many =
      run_measured(q + " price --jobs 256 --to jsonl --input " + claims + " > /dev/null 2> " + err);
  EXPECT_EQ(many.status, 0) << slurp(err);
  if (kMemoryMeasured) {
    EXPECT_LT(many.peak_rss_kb, 200 * 1024);
  }
  // Standard error is a file here: no progress line, whatever the input's size.
  EXPECT_EQ(slurp(err).find('\r'), std::string::npos);
}

TEST(PriceCommand, TheSummaryCountsStatusesReturnCodesAndThePayment) {
  PriceRun run;
  const std::string paid = paid_claim_line();
  const std::string refused = testing::numbered_claim(1).set("hha_tob", "999").line();
  const std::string summary = run.folder.file("summary.json");
  ASSERT_EQ(run.price(paid + paid + refused, "--summary " + summary), 0) << run.err;
  EXPECT_NE(run.err.find("3 claims read: 2 priced, 1 rejected, 0 not priced"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("return codes 05 x 2, 10 x 1"), std::string::npos) << run.err;
  const ClaimField& total_payment = testing::claim_field_named("hha_total_payment");
  const std::string one = run.out.substr(total_payment.offset, total_payment.width);
  const long long cents = std::stoll(one) * 2;
  const std::string total = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                            std::to_string(cents % 10);
  EXPECT_NE(run.err.find("total payment " + total + "; "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" claims per second"), std::string::npos) << run.err;
  const std::string text = slurp(summary);
  EXPECT_NE(text.find("\"total_payment\": " + total + ","), std::string::npos) << text;
  const nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_EQ(json["complete"], true);
  EXPECT_EQ(json["claims_read"], 3);
  EXPECT_EQ(json["priced"], 2);
  EXPECT_EQ(json["rejected"], 1);
  EXPECT_EQ(json["not_priced"], 0);
  EXPECT_EQ(json["return_codes"], nlohmann::json({{"05", 2}, {"10", 1}}));
  EXPECT_TRUE(json["seconds"].is_number());

  ASSERT_EQ(run.price(paid, ""), 0);
  EXPECT_NE(run.err.find(": 1 claim read: 1 priced, 0 rejected, 0 not priced\n"), std::string::npos)
      << run.err;
  ASSERT_EQ(run.price(paid, "--quiet"), 0);
  EXPECT_EQ(run.err, "");
}

// Claims of several case-mix entries, full and partial, with and without outlier, were counted
// as rejected and their payments left out of the total.
TEST(PriceCommand, ClaimsOfSeveralEntriesArePaidAndCountedInTheTotal) {
  PriceRun run;
  const auto several = [](bool partial, bool outlier) {
    testing::ClaimBuilder b = testing::standard_claim_2017();
    b.set("hha_hrg_no_of_days_1", "30")
        .set("hha_med_review_indicator_2", "N")
        .set("hha_hrg_input_code_2", "1AFKS")
        .set("hha_hrg_no_of_days_2", "30");
    if (partial) b.set("hha_pep_indicator", "Y").set("hha_pep_days", "40");
    // The run's revenue file holds one code.
    for (int n = 1; n <= 6; ++n) b.set(testing::line_field("hha_revenue_code", n), "0420");
    if (outlier)
      for (int n = 1; n <= 6; ++n)
        b.set(testing::line_field("hha_revenue_qty_outl_units", n), "400");
    return b.line();
  };
  const std::string input =
      several(false, false) + several(false, true) + several(true, false) + several(true, true);
  const std::string summary = run.folder.file("summary.json");
  ASSERT_EQ(run.price(input, "--to jsonl --summary " + summary), 0) << run.err;
  const std::vector<nlohmann::json> rows = json_lines(run.out);
  ASSERT_EQ(rows.size(), 4u);
  long long cents = 0;
  const char* codes[] = {"07", "08", "12", "13"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["pricing_status"], "priced") << i;
    EXPECT_EQ(rows[i]["hha_rtc"].dump(), rows[i]["hha_rtc"].is_string()
                                             ? "\"" + std::string(codes[i]) + "\""
                                             : std::to_string(std::stoi(codes[i])))
        << i;
    cents += std::llround(rows[i]["hha_total_payment"].get<double>() * 100);
  }
  const std::string total = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                            std::to_string(cents % 10);
  const nlohmann::json json = nlohmann::json::parse(slurp(summary));
  EXPECT_EQ(json["priced"], 4);
  EXPECT_EQ(json["rejected"], 0);
  EXPECT_EQ(json["unknown"], 0);
  EXPECT_EQ(json["return_codes"], nlohmann::json({{"07", 1}, {"08", 1}, {"12", 1}, {"13", 1}}));
  EXPECT_NE(slurp(summary).find("\"total_payment\": " + total + ","), std::string::npos) << total;
  EXPECT_NE(run.err.find("4 claims read: 4 priced, 0 rejected, 0 not priced\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("total payment " + total + "; "), std::string::npos) << run.err;
}

TEST(PriceCommand, UsageErrorsExitWithStatus2AndAHint) {
  PriceRun run;
  struct Case {
    const char* command;
    const char* arguments;
    const char* reason;
  };
  const Case cases[] = {
      {"price", "--jobs 257", "--jobs"},   {"price", "--bogus", "--bogus"},
      {"price", "--from jsonl", "--from"}, {"price", "--to xml", "--to"},
      {"convert", "--to xml", "--to"},     {"", "--bogus", "--bogus"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run.run(c.command, "", c.arguments), 2) << c.arguments;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help for the options"), std::string::npos) << run.err;
  }
  for (const char* command : {"", "price", "convert"}) {
    EXPECT_EQ(run.run(command, "", "--version"), 0) << command;
    EXPECT_EQ(run.out, std::string("quorvelin ") + QUORVELIN_VERSION + "\n");
  }
}

TEST(PriceCommand, HelpListsTheFormatsEverySettingAndEveryExitStatus) {
  PriceRun run;
  for (const char* command : {"price", ""}) {
    ASSERT_EQ(run.run(command, "", "--help"), 0);
    for (const char* setting :
         {"CBSAXFILE", "HRGFILE", "REVFILE", "QUORVELIN_PANELS", "QUORVELIN_MODULES"})
      EXPECT_NE(run.out.find(setting), std::string::npos) << command << setting;
    if (*command) {
      for (const char* part : {"record", "csv", "jsonl", "raw:", "pricing_status", "Exit status: 0",
                               "; 1 every claim", "; 2 the"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
  }
}

// Runs `command` with standard error on a terminal of its own, and standard input too when
// `terminal_input` (then ended at once with Ctrl+D); returns what the terminal received, or
// nothing where no terminal can be had.
std::optional<std::string> on_a_terminal(const std::string& command, bool terminal_input) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::nullopt;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return std::nullopt;
  }
  // Opened here, so that the terminal has a reader's end before the command starts.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    ::close(master);
    return std::nullopt;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(slave, STDERR_FILENO);
    if (terminal_input) ::dup2(slave, STDIN_FILENO);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  if (terminal_input && ::write(master, "\x04", 1) != 1) return "(no input)";
  std::string shown;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0)
      shown.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;  // every end of the terminal closed: the command is done
  }
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return shown;
}

// No test had put standard error on a terminal: the progress line and the word about reading
// claims from the keyboard are shown there, and the progress line never under CI.
TEST(PriceCommand, OnATerminalTheRunShowsItsProgressAndSaysWhereClaimsAreRead) {
  PriceRun run;
  const std::string input = run.folder.file("claims.dat");
  {
    std::ofstream file(input, std::ios::binary);
    for (int n = 0; n < 15; ++n) file << claims_file(1000);  // 9.8 MB, above the 8 MB shown
  }
  // The reader takes its time, so the run lasts well past a redraw whatever the machine.
  const std::string price = std::string(QUORVELIN_EXECUTABLE) + " price --jobs 1 --to jsonl ";
  const std::string slow_reader = " | (sleep 1; cat > /dev/null)";
  const std::optional<std::string> terminal =
      on_a_terminal("env -u CI " + price + "--input " + input + slow_reader, false);
  if (!terminal) GTEST_SKIP() << "no terminal can be opened here";
  const std::string& shown = *terminal;
  EXPECT_NE(shown.find("claims per second  "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" s left"), std::string::npos) << shown;
  EXPECT_NE(shown.find("15000 claims read"), std::string::npos) << shown;
  const std::string under_ci =
      on_a_terminal("CI=1 " + price + "--input " + input + slow_reader, false).value_or("");
  EXPECT_EQ(under_ci.find(" s left"), std::string::npos) << under_ci;
  EXPECT_NE(under_ci.find("15000 claims read"), std::string::npos) << under_ci;

  const std::string typed = on_a_terminal(price + "> /dev/null", true).value_or("");
  EXPECT_NE(typed.find("reading claims from standard input (end with Ctrl+D"), std::string::npos)
      << typed;
  EXPECT_NE(typed.find("0 claims read"), std::string::npos) << typed;
}

TEST(PriceCommand, AFileInTheOtherFormatGetsAHint) {
  PriceRun run;
  EXPECT_EQ(run.price("hha_tob,hha_cbsa\n329,10180\n", ""), 2);
  EXPECT_NE(run.err.find("looks like CSV: use --from csv"), std::string::npos) << run.err;
  // A record file read as CSV: the message shows at most 80 characters, no control bytes.
  ClaimRecord claim = testing::numbered_claim(1).claim();
  claim.filler_599.bytes[41] = '\0';
  const std::string record = testing::record_line(claim);
  EXPECT_EQ(run.price(record + record, "--from csv"), 2);
  EXPECT_EQ(run.err.find('\0'), std::string::npos);
  EXPECT_LT(run.err.size(), 400u) << run.err;
  EXPECT_TRUE(run.err.starts_with("quorvelin price: header (line 1): ")) << run.err;
}

// The threads cut a CSV file into blocks of whole rows; whatever the rows, they read the same
// claims and stop at the same row and line as one reader going through the file a row at a
// time.
// (A last row without its line end was once counted from bytes that the read had moved.)
TEST(ConvertCommand, ThreadsReadCsvLikeOneReaderInOrder) {
  PriceRun run;
  const char* values[] = {"329", "3",   "\"a,b\"", "\"x\"\"y\"", "\"l1\nl2\"", "\"c\r\nd\"",
                          "",    "abc", "1.5",     "\"\"",       "\"open",     "raw:12\\x00"};
  const char* good_codes[] = {"329", "3", "\"\"", ""};  // values that fit the type of bill
  const char* ends[] = {"\n", "\r\n", "\n\n", "\r\n\r\n"};
  std::mt19937 random(17);
  for (int file = 0; file < 60; ++file) {
    std::string csv = "hha_claim_id,HHA_TOB,hha_revenue_qty_cov_visits_1\n";
    const int rows = 1 + static_cast<int>(random() % 3000);
    for (int r = 0; r < rows; ++r) {
      // Mostly good rows, so that blocks fill before a fault ends the file.
      const bool good = random() % 1500 != 0;
      for (int c = 0; c < 3; ++c) {
        if (c > 0) csv += ',';
        const char* fits[] = {values[random() % 6], good_codes[random() % 4], "7"};
        csv += good ? fits[c] : values[random() % std::size(values)];
      }
      csv += ends[random() % std::size(ends)];
    }
    if (random() % 2) csv.pop_back();  // the last row without its line end, or half of it
    const ReadBackOfFile expected = read_in_order(csv, ClaimFormat::kCsv);
    const int status = run.run("convert", csv, "--from csv --to record --jobs 3");
    EXPECT_EQ(status, expected.error.empty() ? 0 : 2) << csv << run.err;
    EXPECT_TRUE(run.out == expected.records) << "file " << file << ": " << run.err;
    if (!expected.error.empty()) {
      const std::string where = expected.error.substr(0, expected.error.find("): ") + 3);
      EXPECT_NE(run.err.find(where), std::string::npos) << expected.error << " / " << run.err;
    }
  }
}

// Record files cut into blocks read as one reader in order reads them: the same claims, the
// same record named where a record's newline is missing or the file ends inside one.
TEST(ConvertCommand, ThreadsReadRecordsLikeOneReaderInOrder) {
  PriceRun run;
  std::mt19937 random(29);
  const std::string claim = testing::numbered_claim(4).line();
  for (int file = 0; file < 30; ++file) {
    std::string records;
    const int count = 1 + static_cast<int>(random() % 2000);
    for (int n = 0; n < count; ++n) {
      records += claim;
      if (random() % 3000 == 0) records.back() = 'x';
    }
    records.resize(records.size() - random() % 3 * (random() % 700));
    const auto [expected, error] = read_in_order(records, ClaimFormat::kRecord);
    EXPECT_EQ(run.run("convert", records, "--to record --jobs 3"), error.empty() ? 0 : 2);
    EXPECT_TRUE(run.out == expected) << "file " << file << ": " << run.err;
    EXPECT_NE(run.err.find(error), std::string::npos) << error << " / " << run.err;
  }
}

TEST(ConvertCommand, RecordToCsvToRecordIsByteExactForHostileRecords) {
  PriceRun run;
  std::string records;
  int n = 0;
  for (const ClaimField& f : claim_fields()) {
    for (const char* bytes : {".", "\n", "\xFF", "a,\"\\"}) {
      testing::ClaimBuilder claim = testing::numbered_claim(n++);
      ClaimRecord raw = claim.claim();
      std::memset(f.data(raw), bytes[n % std::strlen(bytes)], f.width);
      records += testing::record_line(raw);
    }
  }
  // Every byte value in the last filler, a newline in the first.
  ClaimRecord filled = testing::numbered_claim(9).claim();
  for (std::size_t i = 0; i < sizeof filled.filler_599; ++i)
    filled.filler_599.bytes[i] = static_cast<char>(offsetof(ClaimRecord, filler_599) + i);
  filled.filler_36.bytes[4] = '\n';
  records += testing::record_line(filled);
  ASSERT_EQ(run.run("convert", records, "--from record --to csv --jobs 3"), 0) << run.err;
  const std::string csv = run.out;
  EXPECT_EQ(csv.find('\0'), std::string::npos);
  ASSERT_EQ(run.run("convert", csv, "--from csv --to record --jobs 3"), 0) << run.err;
  EXPECT_TRUE(run.out == records);
  ASSERT_EQ(run.run("convert", csv, "--from csv --to jsonl"), 0) << run.err;
  EXPECT_EQ(json_lines(run.out).size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace quorvelin
