// `quorvelin price` run as a program: formats, errors, threads.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/claim_builder.hpp"
#include "manager/scoped_env.hpp"

namespace quorvelin {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Small reference files in a temporary folder, named by the settings for the whole test.
struct PriceRun {
  TempFolder folder;
  ScopedEnv cbsa{"CBSAXFILE", folder.write("cbsa.txt", "10180 20170101 008100\n")};
  ScopedEnv hrg{"HRGFILE", folder.write("hrg.txt", "1AFK  20170101 005830 1AFK  006120\n")};
  ScopedEnv rev{"REVFILE", folder.write("rev.txt",
                                        "0420 20170101 000015505 000015970 000015203 000015659 "
                                        "000005078 000005230 000004979 000005128\n")};
  std::string out;
  std::string err;

  // Runs the program on `input`; returns its exit status.
  int price(const std::string& input, const std::string& arguments,
            const std::string& program = QUORVELIN_EXECUTABLE) {
    const std::string in = folder.write("input", input);
    const std::string command = program + " price " + arguments + " < " + in + " > " +
                                folder.file("out") + " 2> " + folder.file("err");
    const int status = std::system(command.c_str());
    out = slurp(folder.file("out"));
    err = slurp(folder.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

std::string claims_file(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += testing::numbered_claim(n).line();
  return text;
}

TEST(PriceCommand, EchoesA650ByteRecordAsItStandsAfterPricing) {
  PriceRun run;
  const std::string record = testing::numbered_claim(7).line();
  ASSERT_EQ(run.price(record, ""), 0) << run.err;
  ASSERT_EQ(run.out.size(), 651u);
  EXPECT_EQ(run.out.back(), '\n');
  // Nothing before the output block is changed by pricing these claims but its outputs.
  EXPECT_EQ(run.out.substr(0, 76), record.substr(0, 76));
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
  ASSERT_EQ(run.price(input, "--to csv"), 0) << run.err;
  const std::string csv = run.out;
  ASSERT_EQ(run.price(csv, "--from csv --to record"), 0) << run.err;
  EXPECT_TRUE(run.out == twice);
}

TEST(PriceCommand, CsvAndJsonLinesCarryInputsOutputsMessageWageIndexAndCalculator) {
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
  for (const char* column : {",hha_rtc,", ",hha_total_payment,", ",hha_hrg_pay_6,",
                             ",wk_return_message,hold_cbsa_wageind,calculator"})
    EXPECT_NE(header.find(column), std::string::npos) << column;
  EXPECT_EQ(row.substr(0, 12), "A1,,322,,000");
  EXPECT_EQ(row.substr(row.rfind(',') + 1), "HHCAL170");

  ASSERT_EQ(run.price(csv_in, "--from csv --to jsonl"), 0) << run.err;
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
  const nlohmann::json line = nlohmann::json::parse(run.out);
  EXPECT_EQ(line["hha_claim_id"], "A1");
  EXPECT_EQ(line["hha_cbsa"], "10180");
  EXPECT_EQ(line["hha_revenue_qty_cov_visits_1"], "005");
  EXPECT_TRUE(line.contains("hha_total_payment"));
  EXPECT_EQ(line["calculator"], "HHCAL170");
  EXPECT_EQ(line["hold_cbsa_wageind"].get<std::string>().size(), 6u);
  EXPECT_TRUE(line["wk_return_message"].is_string());
  ASSERT_TRUE(line["trace"].is_object());
  EXPECT_EQ(line["trace"]["entries"].size(), 6u);
  EXPECT_TRUE(line["trace"]["outlier"].contains("outlier_amount"));
  EXPECT_EQ(line["trace"]["lupa"]["line_cost"].size(), 6u);

  // Bytes outside printable ASCII still give valid JSON, and come back as they were.
  const std::string odd =
      testing::RecordBuilder().set("hha_claim_id", "\x01\xe9\"\\").set("hha_tob", "329").line();
  ASSERT_EQ(run.price(odd, "--to jsonl"), 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["hha_claim_id"], "\u0001\u00e9\"\\");
}

TEST(PriceCommand, AMalformedClaimStopsTheRunAfterWritingEveryClaimBeforeIt) {
  PriceRun run;
  const std::string good = claims_file(5000);
  EXPECT_EQ(run.price(good + std::string(100, 'x') + "\n" + claims_file(3), "--jobs 3"), 2);
  EXPECT_NE(run.err.find("record 5001: 100 bytes before its newline"), std::string::npos)
      << run.err;
  ASSERT_EQ(run.out.size(), 5000u * 651);
  ASSERT_EQ(run.price(good, "--jobs 1"), 0);
  const std::string expected = run.out;
  run.price(good + std::string(100, 'x') + "\n", "--jobs 3");
  EXPECT_EQ(run.out, expected);

  const std::string csv = "hha_tob,hha_cbsa\n329,10180\n322,10180\n329,101800\n329,10180\n";
  EXPECT_EQ(run.price(csv, "--from csv --to csv"), 2);
  EXPECT_NE(run.err.find("row 3 (line 4): column hha_cbsa: \"101800\" is 6 characters"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);  // header and two rows
}

TEST(PriceCommand, JobsGiveTheSameBytesAsOneThread) {
  PriceRun run;
  const std::string input = claims_file(9000);  // more claims than one round of chunks
  for (const char* to : {"record", "csv", "jsonl"}) {
    ASSERT_EQ(run.price(input, std::string("--jobs 1 --to ") + to), 0) << run.err;
    const std::string one = run.out;
    for (const char* jobs : {"2", "3", "7"}) {
      ASSERT_EQ(run.price(input, std::string("--jobs ") + jobs + " --to " + to), 0);
      EXPECT_TRUE(run.out == one) << to << " with --jobs " << jobs;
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

// An installation whose module of 2016 lacks its entry point: the claim is written with what
// the driver looked up and no payment, the message names the module, the through date and what is
// missing, and the run says that claims were left unpriced.
TEST(PriceCommand, AModuleWithoutItsEntryPointIsNamedAndItsClaimIsNotPaid) {
  PriceRun run;
  ScopedEnv cbsa("CBSAXFILE", run.folder.write("cbsa16.txt", "10180 20160101 008100\n"));
  ScopedEnv hrg("HRGFILE", run.folder.write("hrg16.txt", "1AFK  20160101 005830 1AFK  006120\n"));
  const std::string modules = run.folder.file("modules");
  std::filesystem::create_directory(modules);
  // A module of 2015 built without its entry point, installed under the name of 2016.
  std::filesystem::copy_file(std::string(QUORVELIN_TEST_MODULES) + "/HHCAL152.so",
                             modules + "/HHCAL160.so");
  ScopedEnv folder("QUORVELIN_MODULES", modules);
  const std::string claim = testing::numbered_claim(3)
                                .set("hha_serv_from_date", "20161001")
                                .set("hha_admit_date", "20161001")
                                .set("hha_serv_thru_date", "20161115")
                                .line();
  EXPECT_EQ(run.price(claim + claim, ""), 1);
  ASSERT_EQ(run.out.size(), 2u * 651);
  const auto field = [&](const char* name) {
    const ClaimField* f = find_claim_field(name);
    return run.out.substr(f->offset, f->width);
  };
  EXPECT_EQ(field("hha_claim_id"), "C100003     ");
  EXPECT_EQ(field("hha_rtc"), "00");
  EXPECT_EQ(field("hha_total_payment"), "000000000");
  EXPECT_EQ(field("hha_hrg_pay_1"), "000000000");
  for (const char* part :
       {"record 1: calculator HHCAL160 for through date 20161115", "record 2: calculator HHCAL160",
        "no entry point HHCAL160", "2 claim(s) could not be priced", "QUORVELIN_MODULES"})
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
}

TEST(PriceCommand, FilesByOptionAndTheOutputNeverOverwritesTheInput) {
  PriceRun run;
  const std::string input = run.folder.write("claims.dat", claims_file(3));
  const std::string output = run.folder.file("priced.dat");
  ASSERT_EQ(run.price("", "--input " + input + " --output " + output), 0) << run.err;
  EXPECT_EQ(slurp(output).size(), 3u * 651);
  EXPECT_EQ(run.price("", "--input " + input + " --output " + input), 2);
  EXPECT_NE(run.err.find("is the input file"), std::string::npos) << run.err;
  EXPECT_EQ(slurp(input), claims_file(3));
  EXPECT_EQ(run.price("", "--input " + run.folder.file("none.dat")), 2);
  EXPECT_NE(run.err.find("cannot open the input"), std::string::npos) << run.err;
}

TEST(PriceCommand, HelpListsTheFormatsAndEverySetting) {
  PriceRun run;
  for (const char* arguments : {"--help", ""}) {
    const std::string command = std::string(QUORVELIN_EXECUTABLE) + " " +
                                (*arguments ? "price " : "") + "--help > " + run.folder.file("h");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string help = slurp(run.folder.file("h"));
    for (const char* setting :
         {"CBSAXFILE", "HRGFILE", "REVFILE", "QUORVELIN_PANELS", "QUORVELIN_MODULES"})
      EXPECT_NE(help.find(setting), std::string::npos) << arguments << setting;
    if (*arguments) {
      for (const char* format : {"record", "csv", "jsonl"})
        EXPECT_NE(help.find(format), std::string::npos) << format;
    }
  }
}

}  // namespace
}  // namespace quorvelin
