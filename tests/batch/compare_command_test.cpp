// `quorvelin compare` run as a program against `quorvelin price` under each set of files: rows,
// differences, the summary, refused proposed files, whole priced claims.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/json_lines.hpp"
#include "records/claim_builder.hpp"
#include "tables/scoped_env.hpp"
#include "tables/sha256sum.hpp"

namespace quorvelin {
namespace {

using testing::file_content;
using testing::json_lines;
using testing::TempFolder;

const std::string kData = std::string(QUORVELIN_SOURCE_DIR) + "/data/";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

long long cents(const nlohmann::json& amount) {
  return std::llround(amount.get<double>() * 100);
}

// The example claims under the default reference files, named explicitly, with a copy of each
// to change for the proposed side.
struct Comparison {
  TempFolder folder;
  std::string cbsa = kData + "CBSAX.txt";
  std::string hrg = kData + "HRG.txt";
  std::string rev = kData + "REV.txt";
  std::string claims = kData + "example-claims.csv";
  std::string out, err;

  // Runs `quorvelin <arguments>` with the current files set; returns its exit status.
  std::string settings = "-u QUORVELIN_MODULES -u QUORVELIN_RATES";

  int run(const std::string& arguments, const std::string& cbsa_file = "",
          const std::string& hrg_file = "") {
    const std::string line = "env " + settings +
                             " CBSAXFILE=" + (cbsa_file.empty() ? cbsa : cbsa_file) +
                             " HRGFILE=" + (hrg_file.empty() ? hrg : hrg_file) + " REVFILE=" + rev +
                             " " + QUORVELIN_EXECUTABLE + " " + arguments + " > " +
                             folder.file("out") + " 2> " + folder.file("err");
    const int status = std::system(line.c_str());
    out = file_content(folder.file("out"));
    err = file_content(folder.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The proposed wage index file: the current one with area 10180's 2017 index raised.
  std::string raised_area() const {
    std::string text = file_content(cbsa);
    const std::string from = "10180 20170101 008100";
    text.replace(text.find(from), from.size(), "10180 20170101 009100");
    return folder.write("proposed-cbsa.txt", text);
  }
};

// Each claim's total payment as `quorvelin price` writes it, by claim id.
std::map<std::string, long long> price_totals(Comparison& c, const std::string& cbsa_file) {
  EXPECT_EQ(c.run("price --quiet --from csv --to jsonl --input " + c.claims, cbsa_file), 0)
      << c.err;
  std::map<std::string, long long> totals;
  for (const nlohmann::json& line : json_lines(c.out))
    totals[line["hha_claim_id"]] = cents(line["hha_total_payment"]);
  return totals;
}

TEST(CompareCommand, OneAreaRaisedGivesEachSidesPriceAndTheirDifference) {
  Comparison c;
  const std::string proposed = c.raised_area();
  const auto current_totals = price_totals(c, "");
  const auto proposed_totals = price_totals(c, proposed);
  ASSERT_EQ(c.run("compare --from csv --to jsonl --input " + c.claims + " --proposed-cbsa " +
                  proposed + " --summary " + c.folder.file("summary.json")),
            0)
      << c.err;
  const std::vector<nlohmann::json> rows = json_lines(c.out);
  ASSERT_EQ(rows.size(), current_totals.size());
  long long current_sum = 0, proposed_sum = 0, raised = 0;
  for (const nlohmann::json& row : rows) {
    const std::string id = row["hha_claim_id"];
    SCOPED_TRACE(id);
    EXPECT_EQ(cents(row["current_total_payment"]), current_totals.at(id));
    EXPECT_EQ(cents(row["proposed_total_payment"]), proposed_totals.at(id));
    EXPECT_EQ(cents(row["difference"]), proposed_totals.at(id) - current_totals.at(id));
    EXPECT_EQ(row["current_status"], "priced");
    // Only the raised area's claims change.
    if (row["hha_cbsa"] == "10180") {
      EXPECT_GT(cents(row["difference"]), 0);
      raised += cents(row["difference"]);
    } else {
      EXPECT_EQ(cents(row["difference"]), 0);
    }
    current_sum += current_totals.at(id);
    proposed_sum += proposed_totals.at(id);
  }
  const nlohmann::json summary = nlohmann::json::parse(file_content(c.folder.file("summary.json")));
  EXPECT_EQ(summary["claims_read"], rows.size());
  EXPECT_EQ(cents(summary["current"]["total_payment"]), current_sum);
  EXPECT_EQ(cents(summary["proposed"]["total_payment"]), proposed_sum);
  EXPECT_EQ(cents(summary["difference"]), proposed_sum - current_sum);
  EXPECT_TRUE(summary["changed_claims"].empty());
  for (const nlohmann::json& area : summary["by_cbsa"])
    EXPECT_EQ(cents(area["difference"]), area["key"] == "10180" ? raised : 0) << area.dump();
  // Standard error names the area that changed most, with its change.
  EXPECT_NE(c.err.find("largest changes by area"), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("10180"), std::string::npos) << c.err;
}

TEST(CompareCommand, ProposedFilesEqualToTheCurrentOnesDifferByNothing) {
  Comparison c;
  const std::string cbsa = c.folder.write("cbsa.txt", file_content(c.cbsa));
  const std::string hrg = c.folder.write("hrg.txt", file_content(c.hrg));
  const std::string rev = c.folder.write("rev.txt", file_content(c.rev));
  ASSERT_EQ(c.run("compare --from csv --jobs 3 --input " + c.claims + " --proposed-cbsa " + cbsa +
                  " --proposed-hrg " + hrg + " --proposed-rev " + rev + " --summary " +
                  c.folder.file("s.json")),
            0)
      << c.err;
  const std::vector<std::string> rows = lines_of(c.out);
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[0],
            "hha_claim_id,hha_provider_id,hha_cbsa,current_case_mix_group,current_rtc,"
            "current_status,current_total_payment,proposed_case_mix_group,proposed_rtc,"
            "proposed_status,proposed_total_payment,difference");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].ends_with(",0.00")) << rows[i];
    // Each side's part of the row is the same.
    std::vector<std::string> cells;
    std::stringstream row(rows[i]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 12u);
    for (std::size_t k = 3; k < 7; ++k) EXPECT_EQ(cells[k], cells[k + 4]) << rows[i];
  }
  const nlohmann::json summary = nlohmann::json::parse(file_content(c.folder.file("s.json")));
  EXPECT_EQ(cents(summary["difference"]), 0);
  for (const char* by : {"by_return_code", "by_cbsa", "by_case_mix_group", "by_provider"})
    for (const nlohmann::json& bucket : summary[by]) {
      EXPECT_EQ(cents(bucket["difference"]), 0) << by << bucket.dump();
      EXPECT_EQ(bucket["current_claims"], bucket["proposed_claims"]) << by << bucket.dump();
    }
}

TEST(CompareCommand, AClaimWhoseReturnCodeChangesIsListedWithBothSides) {
  Comparison c;
  // Without the weights of group 1AFKS the proposed side cannot price that group's claims.
  std::string hrg;
  for (const std::string& line : lines_of(file_content(c.hrg)))
    if (!line.starts_with("1AFK")) hrg += line + "\n";
  const std::string proposed = c.folder.write("hrg.txt", hrg);
  ASSERT_EQ(c.run("compare --from csv --to jsonl --input " + c.claims + " --proposed-hrg " +
                  proposed + " --summary " + c.folder.file("s.json")),
            0)
      << c.err;
  const nlohmann::json summary = nlohmann::json::parse(file_content(c.folder.file("s.json")));
  std::size_t moved = 0;
  for (const nlohmann::json& row : json_lines(c.out)) {
    if (row["current_rtc"] == row["proposed_rtc"]) continue;
    ++moved;
    EXPECT_EQ(row["proposed_status"], "rejected") << row.dump();
    EXPECT_EQ(cents(row["difference"]), -cents(row["current_total_payment"])) << row.dump();
  }
  ASSERT_GT(moved, 0u);
  ASSERT_EQ(summary["changed_claims"].size(), moved);
  const nlohmann::json& first = summary["changed_claims"][0];
  EXPECT_EQ(first["record"], 1);
  EXPECT_EQ(first["current"]["pricing_status"], "priced");
  EXPECT_EQ(first["proposed"]["pricing_status"], "rejected");
  EXPECT_EQ(cents(first["proposed"]["payment"]), 0);
  // By return code each side counts its own codes: the proposed code gathers the moved claims.
  std::size_t current_claims = 0, proposed_claims = 0;
  for (const nlohmann::json& code : summary["by_return_code"]) {
    current_claims += code["current_claims"].get<std::size_t>();
    proposed_claims += code["proposed_claims"].get<std::size_t>();
    if (code["key"] == first["proposed"]["hha_rtc"]) {
      EXPECT_EQ(code["current_claims"], 0);
      EXPECT_EQ(code["proposed_claims"], moved);
    }
  }
  EXPECT_EQ(current_claims, summary["claims_read"]);
  EXPECT_EQ(proposed_claims, summary["claims_read"]);
}

TEST(CompareCommand, AProposedFileThatDoesNotLoadStopsTheRunBeforeAnyClaim) {
  Comparison c;
  const struct {
    const char* option;
    std::string file;
    const char* says;
  } cases[] = {
      {"--proposed-cbsa", c.folder.write("empty.txt", ""), "no entries loaded"},
      {"--proposed-hrg", c.folder.file("missing.txt"), "status 35"},
      {"--proposed-rev", c.folder.write("garbage.txt", "0420 2017\n"), "no entries loaded"},
      {"--proposed-cbsa", c.folder.path().string(), "status 37"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.option) + " " + k.file);
    EXPECT_EQ(c.run(std::string("compare --from csv --input ") + c.claims + " " + k.option + " " +
                    k.file),
              2);
    EXPECT_EQ(c.out, "");
    EXPECT_NE(c.err.find("proposed"), std::string::npos) << c.err;
    EXPECT_NE(c.err.find(k.file), std::string::npos) << c.err;
    EXPECT_NE(c.err.find(k.says), std::string::npos) << c.err;
  }
  EXPECT_EQ(c.run("compare --to record --input " + c.claims), 2);
  EXPECT_NE(c.err.find("--to"), std::string::npos) << c.err;
  // A report or summary written over the claims would lose them: refused before a byte moves.
  const std::string input = c.folder.write("claims.csv", file_content(c.claims));
  for (const char* option : {"--report", "--summary"}) {
    EXPECT_EQ(
        c.run(std::string("compare --from csv --input ") + input + " " + option + " " + input), 2);
    EXPECT_EQ(file_content(input), file_content(c.claims)) << option;
    EXPECT_NE(c.err.find("is the input file"), std::string::npos) << c.err;
  }
}

TEST(CompareCommand, FullRowsCarryBothPricedClaimsAsPriceWritesThem) {
  Comparison c;
  const std::string proposed = c.raised_area();
  ASSERT_EQ(c.run("price --quiet --from csv --to csv --input " + c.claims), 0) << c.err;
  const std::vector<std::string> current = lines_of(c.out);
  ASSERT_EQ(c.run("price --quiet --from csv --to csv --input " + c.claims, proposed), 0) << c.err;
  const std::vector<std::string> raised = lines_of(c.out);
  ASSERT_EQ(c.run("compare --quiet --full --from csv --input " + c.claims + " --proposed-cbsa " +
                  proposed),
            0)
      << c.err;
  const std::vector<std::string> rows = lines_of(c.out);
  ASSERT_EQ(rows.size(), current.size());
  const std::string& header = rows[0];
  EXPECT_NE(header.find(",difference,current_hha_claim_id,"), std::string::npos);
  EXPECT_NE(header.find(",proposed_calculator,"), std::string::npos);
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_TRUE(rows[i].ends_with("," + current[i] + "," + raised[i])) << rows[i];

  ASSERT_EQ(c.run("price --quiet --from csv --to jsonl --input " + c.claims, proposed), 0);
  const std::vector<nlohmann::json> priced = json_lines(c.out);
  ASSERT_EQ(c.run("compare --quiet --full --from csv --to jsonl --input " + c.claims +
                  " --proposed-cbsa " + proposed),
            0);
  const std::vector<nlohmann::json> objects = json_lines(c.out);
  ASSERT_EQ(objects.size(), priced.size());
  for (std::size_t i = 0; i < objects.size(); ++i)
    EXPECT_EQ(objects[i]["proposed_claim"], priced[i]) << i;
}

// Episode rates 1% higher, the fixed-loss amounts as stored: a case-mix payment moves by the
// rules of the period, a low-utilisation one (paid per visit) does not.
TEST(CompareCommand, ProposedRatesRaisedOnePercentMoveTheCaseMixPayments) {
  Comparison c;
  std::string rates = file_content(kData + "rates-2017.txt");
  for (const auto& [from, to] : {std::pair{"= 2989.97", "= 3019.87"},
                                 {"= 3079.67", "= 3110.47"},
                                 {"= 2931.63", "= 2960.95"},
                                 {"= 3019.58", "= 3049.78"}}) {
    ASSERT_NE(rates.find(from), std::string::npos) << from;
    rates.replace(rates.find(from), std::string(from).size(), to);
  }
  const std::string proposed = c.folder.write("rates.txt", rates);
  ASSERT_EQ(c.run("compare --quiet --from csv --to jsonl --input " + c.claims +
                  " --proposed-rates " + proposed + " --summary " + c.folder.file("s.json")),
            0)
      << c.err;
  std::map<std::string, nlohmann::json> rows;
  for (const nlohmann::json& row : json_lines(c.out)) rows[row["hha_claim_id"]] = row;
  // EX000000001, group 1AFKS, weight 0.5500, wage index 0.8100, supply amount 14.16 (added to
  // the episode payment, not raised): at 2989.97 the weighted amount is ROUND(0.5500 x 2989.97)
  // = 1644.48, labor ROUND(0.8100 x 0.78535 x 1644.48) = 1046.11, non-labor ROUND(1644.48 x
  // 0.21465) = 352.99, paid 1413.26; at 3019.87: 1660.93, 1056.57 and 356.52, paid 1427.25.
  EXPECT_EQ(cents(rows["EX000000001"]["current_total_payment"]), 141326);
  EXPECT_EQ(cents(rows["EX000000001"]["proposed_total_payment"]), 142725);
  EXPECT_EQ(cents(rows["EX000000001"]["difference"]), 1399);
  // EX000000005, 2CGLS, weight 2.2875: 6839.56 -> 6907.95 weighted, paid 5833.14 -> 5891.33.
  EXPECT_EQ(cents(rows["EX000000005"]["proposed_total_payment"]), 589133);
  // The initial payment (60% of the episode) and the outlier claim move as well.
  EXPECT_GT(cents(rows["EX000000004"]["difference"]), 0);
  EXPECT_NE(cents(rows["EX000000002"]["difference"]), 0);
  // A low-utilisation claim is paid per visit, from the revenue file.
  EXPECT_EQ(rows["EX000000003"]["current_rtc"], "14");
  EXPECT_EQ(cents(rows["EX000000003"]["difference"]), 0);
  const nlohmann::json summary = nlohmann::json::parse(file_content(c.folder.file("s.json")));
  const nlohmann::json& named = summary["proposed_tables"].back();
  EXPECT_EQ(named["path"], proposed);
  EXPECT_EQ(named["sha256"], testing::sha256sum(proposed));
  EXPECT_EQ(named["bytes"], rates.size());
  EXPECT_EQ(summary["current_tables"].back()["path"], "(built-in 2017 rates)");

  // A refused proposed rates file stops the run before any claim.
  EXPECT_EQ(c.run("compare --from csv --input " + c.claims + " --proposed-rates " +
                  c.folder.write("bad-rates.txt", "episode_rate_submitted_urban = x\n")),
            2);
  EXPECT_EQ(c.out, "");
  EXPECT_NE(c.err.find("bad-rates.txt"), std::string::npos) << c.err;
}

// A reader of a summary can tell which files priced it: each file by path, size, entries and
// the digest of the bytes read, each side's files together by one digest, and the version.
TEST(CompareCommand, SummariesNameEachFileByTheDigestOfItsBytes) {
  Comparison c;
  const std::string proposed = c.raised_area();
  // The reference files, then the rates (here the built-in ones, named by their text's digest).
  const auto check_files = [](const nlohmann::json& files, const std::vector<std::string>& paths,
                              const nlohmann::json& together) {
    ASSERT_EQ(files.size(), paths.size() + 1);
    EXPECT_EQ(files.back()["table"], "Rates File");
    EXPECT_EQ(files.back()["path"], "(built-in 2017 rates)");
    EXPECT_EQ(files.back()["sha256"].get<std::string>().size(), 64u);
    std::vector<std::string> digests;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i]);
      EXPECT_EQ(files[i]["path"], paths[i]);
      EXPECT_EQ(files[i]["sha256"], testing::sha256sum(paths[i]));
      EXPECT_EQ(files[i]["bytes"], std::filesystem::file_size(paths[i]));
      EXPECT_EQ(files[i]["entries"], lines_of(file_content(paths[i])).size());
      digests.push_back(files[i]["sha256"]);
    }
    digests.push_back(files.back()["sha256"]);
    EXPECT_EQ(together, testing::digest_of_digests(digests));
  };
  const std::string summary = c.folder.file("summary.json");
  ASSERT_EQ(
      c.run("price --quiet --from csv --to csv --input " + c.claims + " --summary " + summary), 0);
  nlohmann::json s = nlohmann::json::parse(file_content(summary));
  EXPECT_EQ(s["program"], "quorvelin price");
  EXPECT_EQ(s["version"], QUORVELIN_VERSION);
  EXPECT_EQ(s["input"], c.claims);
  check_files(s["tables"], {c.cbsa, c.hrg, c.rev}, s["tables_sha256"]);

  ASSERT_EQ(c.run("compare --quiet --from csv --input " + c.claims + " --proposed-cbsa " +
                  proposed + " --summary " + summary),
            0);
  s = nlohmann::json::parse(file_content(summary));
  EXPECT_EQ(s["program"], "quorvelin compare");
  EXPECT_EQ(s["version"], QUORVELIN_VERSION);
  check_files(s["current_tables"], {c.cbsa, c.hrg, c.rev}, s["current_tables_sha256"]);
  check_files(s["proposed_tables"], {proposed, c.hrg, c.rev}, s["proposed_tables_sha256"]);

  // A conversion reads no table: its input and the version.
  ASSERT_EQ(c.run("convert --from csv --input " + c.claims + " --summary " + summary), 0) << c.err;
  s = nlohmann::json::parse(file_content(summary));
  EXPECT_EQ(s["program"], "quorvelin convert");
  EXPECT_EQ(s["version"], QUORVELIN_VERSION);
  EXPECT_EQ(s["input"], c.claims);
  EXPECT_EQ(s["claims_read"], 5);
}

// Old code keeps its own storage between calls: each side's claims go to a host of its own.
TEST(CompareCommand, EachSidePricesOlderClaimsInModuleHostsOfItsOwn) {
  Comparison c;
  const std::string loads = c.folder.file("loads");
  c.settings = std::string("QUORVELIN_MODULES=") + QUORVELIN_STAND_IN_MODULES +
               " QUORVELIN_TEST_MODULE_LOADS=" + loads;
  std::string cbsa = file_content(c.cbsa);
  const std::string from = "10180 20160101 007979";
  cbsa.replace(cbsa.find(from), from.size(), "10180 20160101 008979");
  const std::string proposed = c.folder.write("cbsa.txt", cbsa);
  std::string claims;
  for (int n = 0; n < 20; ++n)
    claims += testing::standard_claim_2017()
                  .set("hha_claim_id", "OLD" + std::to_string(n))
                  .set("hha_cbsa", "10180")
                  .set("hha_serv_from_date", "20161001")
                  .set("hha_admit_date", "20161001")
                  .set("hha_serv_thru_date", "20161115")
                  .line();
  const std::string input = c.folder.write("older.dat", claims);
  ASSERT_EQ(c.run("compare --quiet --to jsonl --jobs 4 --input " + input + " --proposed-cbsa " +
                  proposed),
            0)
      << c.err;
  const std::vector<nlohmann::json> rows = json_lines(c.out);
  ASSERT_EQ(rows.size(), 20u);
  // The stand-in pays the wage index it was handed, as cents: each side's own.
  for (const nlohmann::json& row : rows) {
    EXPECT_EQ(cents(row["current_total_payment"]), 7979) << row.dump();
    EXPECT_EQ(cents(row["proposed_total_payment"]), 8979) << row.dump();
  }
  EXPECT_EQ(lines_of(file_content(loads)).size(), 2u) << file_content(loads);
}

}  // namespace
}  // namespace quorvelin
