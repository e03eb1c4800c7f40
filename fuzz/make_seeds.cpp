// Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/: a few small inputs
// each, built by field name, so that fuzzing starts from claims and files that price.
// Run by `make -C fuzz seeds`; the seeds it writes are committed.

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_csv.hpp"
#include "records/claim_builder.hpp"
#include "records/reference_tables.hpp"

namespace {

using quorvelin::ClaimRecord;
using quorvelin::testing::ClaimBuilder;
namespace fs = std::filesystem;

// Set once at the top of main, before the first seed function runs; write() builds each output
// path from it.
fs::path corpus;

// Replaces a seed of the same name, so a rerun refreshes the corpus in place, but a seed whose
// name is no longer written stays on disk. Binary mode keeps NUL bytes and line endings exactly as
// built.
void write(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(corpus / target);
  std::ofstream(corpus / target / name, std::ios::binary) << bytes;
}

// The explicit size keeps NUL bytes, at which a string built from the pointer alone would stop.
std::string bytes_of(const void* area, std::size_t size) {
  return std::string(static_cast<const char*>(area), size);
}

// A final claim of 2017 in an urban area, with visits on each of the six lines.
ClaimBuilder final_claim(std::array<int, 6> visits) {
  ClaimBuilder b = quorvelin::testing::standard_claim_2017();
  b.set("hha_claim_id", "SEED0000001").set("hha_provider_id", "123456").visits(visits);
  for (int n = 1; n <= 6; ++n)
    b.set(quorvelin::testing::line_field("hha_revenue_qty_outl_units", n),
          std::to_string(visits[n - 1] * 4));
  b.set("hha_revenue_earliest_date_1", "20170302").set("hha_revenue_earliest_date_4", "20170301");
  return b;
}

// The order is relied on elsewhere: driver_seeds and batch_seeds take the first three claims by
// position, and pipeline_seeds derives its 2015 claim from the first. Add new claims at the end.
std::vector<ClaimRecord> seed_claims() {
  std::vector<ClaimRecord> claims;
  claims.push_back(final_claim({3, 1, 1, 5, 1, 1}).claim());  // case mix
  claims.push_back(final_claim({1, 0, 0, 2, 0, 0}).claim());  // low utilisation
  claims.push_back(final_claim({30, 9, 9, 40, 3, 20}).set("hha_cbsa", "99905").claim());  // outlier
  claims.push_back(final_claim({0, 0, 0, 0, 0, 0}).set("hha_tob", "322").claim());        // initial
  claims.push_back(final_claim({3, 1, 1, 5, 1, 1})
                       .set("hha_pep_indicator", "Y")
                       .set("hha_pep_days", "030")
                       .set("hha_agency_outlier_paid", "0000100000")
                       .set("hha_agency_payment_total", "00000500000")
                       .claim());
  // Only the through date moves to 2016; the earliest dates set by final_claim stay in 2017.
  claims.push_back(final_claim({3, 1, 1, 5, 1, 1}).set("hha_serv_thru_date", "20160429").claim());
  return claims;
}

// A table entry with the characters of its record; the driver never reads the separators.
template <typename Entry>
std::string entry(std::string_view record) {
  // Cut or padded to exactly sizeof(Entry), because the driver target reads rows back to back with
  // nothing between them: one short entry would shift all the bytes after it.
  std::string bytes(record.substr(0, sizeof(Entry)));
  bytes.resize(sizeof(Entry), ' ');
  return bytes;
}

// Each value is preceded by one separator. A four-character code with nine-digit rates gives 4 + 9
// + 4 * 10 + 4 * 10 = 93 characters.
std::string rev_record(std::string_view code, std::string_view visit, std::string_view unit) {
  std::string r = std::string(code) + " 20170101";
  for (int i = 0; i < 4; ++i) r += " " + std::string(visit);
  for (int i = 0; i < 4; ++i) r += " " + std::string(unit);
  return r;
}

// Follows the order in which driver_fuzz.cpp consumes its input: mode byte, claim, then for each
// of the CBSA, HRG and revenue tables a count byte and that many rows.
void driver_seeds(const std::vector<ClaimRecord>& claims) {
  using namespace quorvelin;
  std::string tables;
  // The target takes the count modulo 9, so 2 means two rows, while 9 would mean none.
  tables += char(2) + entry<CbsaEntry>("10180 20160101 007979") +
            entry<CbsaEntry>("10180 20170101 008100");
  tables += char(2) + entry<HrgTableEntry>("1AFK  20170101 005500 1AFK  005500") +
            entry<HrgTableEntry>("2BFL  20170101 017464 2BFL  017464");
  // Must equal the number of revenue codes appended below and stay at 8 or less, or the target
  // reads fewer rows than were written or fills the missing ones with hex FF.
  tables += char(6);
  for (std::string_view code : testing::kRevenueCodes)
    tables += entry<RevTableEntry>(rev_record(code, "000015505", "000005078"));
  for (std::size_t i = 0; i < claims.size(); ++i) {
    const std::string claim = testing::claim_bytes(claims[i]);
    write("driver_fuzz", "claim-" + std::to_string(i), char(0) + claim + tables);
    // Mode 2 sets kEntriesAtTheEnd: the same rows land at the end of each table, the two CBSA
    // entries at capacity - 1 and capacity.
    if (i == 0) write("driver_fuzz", "claim-at-the-end", char(2) + claim + tables);
  }
  HoldCbsaRecord hold;
  // The hold record has no separators, unlike the table entries. The copy takes sizeof hold
  // characters from the literal, so the literal must be lengthened if the record grows.
  std::memcpy(&hold, "1018020170101008100     ", sizeof hold);
  std::string units;
  for (int n = 0; n < 6; ++n) units += "000005078";
  // Mode 1 calls the calculator directly; the target then reads the hold record before the rates,
  // with no count bytes.
  for (std::size_t i = 0; i < 3; ++i)
    write("driver_fuzz", "calculator-" + std::to_string(i),
          char(1) + testing::claim_bytes(claims[i]) + bytes_of(&hold, sizeof hold) + units);
}

void reference_seeds() {
  const char* files[3] = {"CBSAX.txt", "HRG.txt", "REV.txt"};
  // The leading byte of each seed is the file's position in the list, so reordering the list
  // changes the seeds.
  for (int which = 0; which < 3; ++which) {
    std::ifstream in(fs::path(QUORVELIN_SOURCE_DIR) / "data" / files[which]);
    std::string first_lines, line;
    for (int n = 0; n < 4 && std::getline(in, line); ++n) first_lines += line + "\n";
    write("reference_file_fuzz", files[which], char(which) + first_lines);
    std::string crlf;
    for (std::size_t at = 0; at < first_lines.size(); ++at)
      crlf += first_lines[at] == '\n' ? std::string("\r\n") : std::string(1, first_lines[at]);
    // Every line read was given a newline, so the last two characters are a CRLF and dropping them
    // leaves the final line unterminated. With no lines read the subtraction wraps around and
    // substr still yields an empty string.
    write("reference_file_fuzz", std::string(files[which]) + "-crlf",
          char(which) + crlf.substr(0, crlf.size() - 2));
  }
}

// The first claims as a CSV file carries them, with every column.
std::string priced_csv(const std::vector<ClaimRecord>& claims, std::size_t count) {
  using namespace quorvelin;
  // The count is not checked against the vector, so callers must pass at most claims.size().
  std::string all = csv_claim_header();
  for (std::size_t i = 0; i < count; ++i) append_csv_claim(all, claims[i], false);
  return all;
}

void batch_seeds(const std::vector<ClaimRecord>& claims) {
  using namespace quorvelin;
  std::string records;
  for (std::size_t i = 0; i < 3; ++i) records += testing::record_line(claims[i]);
  write("price_record_fuzz", "three-claims", char(1) + records);
  write("price_record_fuzz", "no-last-newline", char(200) + records.substr(0, records.size() - 1));
  // With 650-byte claims and a newline after each, 1000 bytes end 349 bytes into the second
  // record.
  write("price_record_fuzz", "cut-short", char(7) + records.substr(0, 1000));

  // CSV as a priced file carries it, and a hand-written one with few columns.
  std::string csv =
      "hha_claim_id,hha_tob,hha_cbsa,hha_serv_from_date,hha_serv_thru_date,"
      "hha_admit_date,hha_hrg_input_code_1,hha_hrg_no_of_days_1,"
      "hha_revenue_code_1,hha_revenue_qty_cov_visits_1,hha_revenue_code_4,"
      "hha_revenue_qty_cov_visits_4,hha_severity_letters\r\n"
      "C1,329,10180,20170301,20170429,20170301,1AFKS,60,0420,3,0550,5,\"AB,\"\"C\"\r\n"
      "C2,322,99905,20170301,20170429,20170301,1AFKS,60,,,,,\r\n";
  // The quoted last column of the first row decodes to AB,"C, which exercises both a comma and a
  // doubled quote inside a value; the second row leaves its last five columns empty.
  write("price_csv_fuzz", "hand-written", char(4) + csv);
  write("price_csv_fuzz", "all-columns", char(41) + priced_csv(claims, 2));
}

// `quorvelin price` whole: the first byte chooses the formats, the stand-in module, repeating
// the claims and the jobs (see price_pipeline_fuzz.cpp).
void pipeline_seeds(const std::vector<ClaimRecord>& claims) {
  // The low five bits are independent switches. The top three hold a code for the jobs, not their
  // number: 1 stands for 3 jobs, 2 for 4 and 7 for 8. So kModule | kJobs4 is 8 + 64 = 72.
  constexpr unsigned char kFromCsv = 1, kToCsv = 2, kToJsonl = 4, kModule = 8, kMany = 16;
  constexpr unsigned char kJobs3 = 1 << 5, kJobs4 = 2 << 5, kJobs8 = 7 << 5;
  const auto run = [](unsigned flags) { return std::string(1, static_cast<char>(flags)); };
  // A copy, so the 2015 claim joins only the record seeds: they carry seven claims, the CSV seeds
  // six.
  ClaimRecord of_2015 = claims[0];
  quorvelin::testing::set_field(of_2015, "hha_serv_thru_date", "20150430");
  std::string records;
  for (const ClaimRecord& claim : claims) records += quorvelin::testing::record_line(claim);
  records += quorvelin::testing::record_line(of_2015);
  write("price_pipeline_fuzz", "records", run(kModule | kJobs4) + records);
  write("price_pipeline_fuzz", "records-to-csv", run(kToCsv | kJobs3) + records);
  write("price_pipeline_fuzz", "records-to-jsonl", run(kToJsonl | kModule | kJobs4) + records);
  write("price_pipeline_fuzz", "many-records", run(kModule | kMany | kJobs8) + records);
  const std::string csv = priced_csv(claims, claims.size());
  write("price_pipeline_fuzz", "csv-to-jsonl", run(kFromCsv | kToJsonl | kModule | kJobs3) + csv);
  write("price_pipeline_fuzz", "csv-to-csv", run(kFromCsv | kToCsv | kModule | kJobs8) + csv);
  // At 5 jobs the file is not repeated: a repeated file costs some hundred small ones.
  write("price_pipeline_fuzz", "many-records-no-module", run(kMany | (6 << 5)) + records);
}

}  // namespace

int main(int argc, char** argv) {
  // An argument redirects only the output; reference_seeds still reads its tables from the source
  // directory.
  corpus = argc > 1 ? fs::path(argv[1]) : fs::path(QUORVELIN_SOURCE_DIR) / "fuzz" / "corpus";
  const std::vector<ClaimRecord> claims = seed_claims();
  driver_seeds(claims);
  reference_seeds();
  batch_seeds(claims);
  pipeline_seeds(claims);
  return 0;
}
