// `quorvelin price` whole, in this process: its reader, pricing threads, ordering and writers,
// through `run_price_with`, with the claim file and the outputs in memory. The reference tables
// with their index, and the older-period modules with their host process, are set up once for
// the process, as one run of the program prices all its claims with them; each input is a run. The
// first byte chooses the run and the rest is the claim file (a CSV one cut after 600 lines):
//   bit 0     the file is CSV (otherwise records)
//   bits 1-2  the output: records, CSV, JSON lines (3 is records again)
//   bit 3     the stand-in calculator of 2016 is installed (QUORVELIN_MODULES)
//   bit 4     a record file priced to records at 8 jobs is repeated to 540 claims,
//             enough for two blocks to be priced at once (the other outputs are written by
//             the same threads and turns, at a far higher cost a claim)
//   bits 5-7  the number of jobs, from kJobs
// The file is priced at one job and, when it holds more than one block of claims, at the chosen
// number: both give the same status, the same output bytes and the same diagnostics, and each
// output is whole.

#include <pthread.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/claim_pipeline.hpp"
#include "batch/price_command.hpp"
#include "driver/calculator_modules.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_formats.hpp"
#include "fuzz_support.hpp"
#include "pipeline/pricing_tables_load.hpp"
#include "records/claim_record.hpp"
#include "tables/settings.hpp"

namespace quorvelin::fuzz {
namespace {

constexpr std::uint8_t kFromCsv = 1;
constexpr std::uint8_t kWithModule = 8;
constexpr std::uint8_t kManyClaims = 16;
constexpr std::array<const char*, 4> kOutputs = {"record", "csv", "jsonl", "record"};
// Mostly a few: each run starts its threads, whose start under the sanitizers costs more than
// pricing a small file.
constexpr std::array<unsigned, 8> kJobs = {2, 3, 4, 2, 3, 4, 5, 8};
constexpr std::size_t kManyJobs = 7;  // kJobs from here on price a repeated file

// The stand-in module runs in a host process started from this executable, which links the
// module-host mode with the driver as the program does; false would leave it never installed.
constexpr bool kStandInModuleRuns = true;

constexpr std::size_t kRecordLine = sizeof(ClaimRecord) + 1;
constexpr std::size_t kLinesLexed = 1;
// More claims than one pricing thread takes at a time (512 records), so that two price at once.
constexpr std::size_t kManyBytes = 540 * kRecordLine;

std::string repeated(std::string_view file) {
  std::string out;
  if (file.empty()) return out;
  out.reserve(kManyBytes + file.size());
  while (out.size() < kManyBytes) out += file;
  return out;
}

struct PriceRun {
  int status;
  std::string output;
  std::string errors;
};

// The default tables, loaded once, with no older calculator installed or with the stand-in.
const PricingData& pricing(bool with_module) {
  static const std::shared_ptr<const PricingTables> tables = [] {
    std::vector<std::string> messages;
    auto loaded = load_pricing_tables(messages, rates_file_path(""));
    if (!loaded || !messages.empty()) broken("the default reference data loads", "");
    return loaded;
  }();
  static CalculatorModules* none = new CalculatorModules("");
  static CalculatorModules* stand_in = new CalculatorModules(QUORVELIN_FUZZ_MODULES);
  static const PricingData* without = new PricingData{tables, none};
  static const PricingData* with = new PricingData{tables, stand_in};
  return with_module ? *with : *without;
}

PriceRun price(PriceOptions options, unsigned jobs, bool with_module, MemoryFile& output) {
  options.jobs = jobs;
  options.output = output.path();
  PriceRun run;
  {
    CapturedErrors errors;
    run.status = run_price_with(options, pricing(with_module));
    run.errors = errors.str();
  }
  run.output = output.contents();
  return run;
}

std::size_t count_lines(std::string_view text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// A CSV file is cut after this many lines: several blocks of the smallest (64 claims, in JSON
// lines) show the ordering, and a file of thousands of rows of a character or two costs the
// time of some hundred other inputs.
constexpr std::size_t kMostCsvLines = 600;

std::string_view first_lines(std::string_view text, std::size_t most) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < most && at < text.size(); ++n) {
    const std::size_t newline = text.find('\n', at);
    if (newline == std::string_view::npos) return text;
    at = newline + 1;
  }
  return text.substr(0, at);
}

void check_output(const PriceOptions& options, std::string_view file, const PriceRun& run) {
  QUORVELIN_FUZZ_CHECK(run.status == 0 || run.status == 1 || run.status == 2,
                       "the exit status is 0, 1 or 2",
                       std::to_string(run.status) + ": " + run.errors);
  // Status 0 or 1: every claim of the file was read and written.
  const bool whole_file = run.status != 2;
  const std::size_t claims = (file.size() + kRecordLine - 1) / kRecordLine;
  const bool counted = whole_file && options.from == "record";
  if (options.to == "record") {
    QUORVELIN_FUZZ_CHECK(run.output.size() % kRecordLine == 0,
                         "the output is a whole number of records",
                         std::to_string(run.output.size()) + " bytes");
    for (std::size_t end = kRecordLine; end <= run.output.size(); end += kRecordLine)
      QUORVELIN_FUZZ_CHECK(run.output[end - 1] == '\n', "each output record ends in a newline",
                           "record " + std::to_string(end / kRecordLine));
    if (counted)
      QUORVELIN_FUZZ_CHECK(run.output.size() / kRecordLine == claims,
                           "every record read is written", run.errors);
  } else if (options.to == "csv") {
    // A CSV input whose header cannot be read stops the run before anything is written.
    QUORVELIN_FUZZ_CHECK(std::string_view(run.output).starts_with(csv_output_header()) ||
                             (run.output.empty() && run.status == 2),
                         "a CSV output starts with its header", shown(run.output.substr(0, 80)));
  } else {
    QUORVELIN_FUZZ_CHECK(run.output.empty() || run.output.back() == '\n',
                         "the JSON lines end with a whole line", "");
    // Lexed in full for the first lines only: each claim is the first of some other input.
    std::string_view rest = run.output;
    for (std::size_t n = 0; !rest.empty(); ++n) {
      const std::size_t newline = rest.find('\n');
      const std::string_view line = rest.substr(0, newline);
      QUORVELIN_FUZZ_CHECK(line.starts_with('{') && line.ends_with('}') &&
                               (n >= kLinesLexed || nlohmann::json::accept(line)),
                           "each JSON line is an object", shown(line.substr(0, 80)));
      rest.remove_prefix(newline + 1);
    }
    if (counted)
      QUORVELIN_FUZZ_CHECK(count_lines(run.output) == claims, "every record read is written",
                           run.errors);
  }
}

// Whether the file may hold more claims than one thread takes at a time: a file of one block
// is worked by one thread at any number of jobs, so it is priced at one job only.
bool more_than_a_block(std::string_view file, bool csv, const char* to) {
  const std::size_t claims =
      csv ? count_lines(file) + 1 : (file.size() + kRecordLine - 1) / kRecordLine;
  return claims > claim_format_named(to)->block_claims;
}

int check_module_called(bool with_module, const PriceRun& run) {
  if (!with_module) return 0;
  // A claim that was not priced is reported by its record number; the messages of a CSV
  // file that cannot be read may quote any bytes of it.
  std::istringstream lines(run.errors);
  for (std::string line; std::getline(lines, line);)
    QUORVELIN_FUZZ_CHECK(
        !line.starts_with("quorvelin price: record ") || line.find("HHCAL160") == std::string::npos,
        "the installed stand-in is called", line);
  return 0;
}

}  // namespace
}  // namespace quorvelin::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every run starts its pricing threads afresh. With stacks of a smaller default size than
  // the usual 8 MB, the C library keeps the stacks of ended threads for the next run, rather
  // than mapping and unmapping each one.
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0 ||
      ::pthread_attr_setstacksize(&attributes, std::size_t{2} << 20) != 0 ||
      ::pthread_setattr_default_np(&attributes) != 0)
    quorvelin::fuzz::broken("the default thread attributes are set", "");
  ::pthread_attr_destroy(&attributes);
  // The reference tables come from the settings, as an operator would give them.
  const std::string data = std::string(QUORVELIN_SOURCE_DIR) + "/data/";
  ::setenv("CBSAXFILE", (data + "CBSAX.txt").c_str(), 1);
  ::setenv("HRGFILE", (data + "HRG.txt").c_str(), 1);
  ::setenv("REVFILE", (data + "REV.txt").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  static MemoryFile* input = new MemoryFile("claims");
  static MemoryFile* output_one = new MemoryFile("priced-one-job");
  static MemoryFile* output_many = new MemoryFile("priced-many-jobs");
  if (size == 0) return 0;
  const std::uint8_t run = data[0];
  const bool csv = (run & kFromCsv) != 0;
  const char* const to = kOutputs[(run >> 1) & 3];
  const std::size_t jobs_at = run >> 5;
  const bool repeat =
      !csv && std::string_view(to) == "record" && (run & kManyClaims) != 0 && jobs_at >= kManyJobs;
  std::string_view given(reinterpret_cast<const char*>(data + 1), size - 1);
  if (csv) given = first_lines(given, kMostCsvLines);
  const std::string file = repeat ? repeated(given) : std::string(given);
  input->assign(file);

  const bool with_module = kStandInModuleRuns && (run & kWithModule) != 0;

  PriceOptions options;
  options.input = input->path();
  options.from = csv ? "csv" : "record";
  options.to = to;
  // The summary tells the time taken, which no two runs share.
  options.quiet = true;
  const unsigned jobs = kJobs[jobs_at];
  const PriceRun one = price(options, 1, with_module, *output_one);
  check_output(options, file, one);
  if (!more_than_a_block(file, csv, to)) return check_module_called(with_module, one);
  const PriceRun many = price(options, jobs, with_module, *output_many);
  const std::string at = " at jobs 1 and " + std::to_string(jobs);
  QUORVELIN_FUZZ_CHECK(one.status == many.status, "the same exit status at any jobs",
                       std::to_string(one.status) + " and " + std::to_string(many.status) + at);
  QUORVELIN_FUZZ_CHECK(
      one.errors == many.errors, "the same diagnostics at any jobs",
      shown(one.errors.substr(0, 200)) + " and " + shown(many.errors.substr(0, 200)) + at);
  if (one.output != many.output) {
    std::size_t byte = 0;
    while (byte < one.output.size() && byte < many.output.size() &&
           one.output[byte] == many.output[byte])
      ++byte;
    broken("the same output at any jobs", "first difference at byte " + std::to_string(byte) + at);
  }
  return check_module_called(with_module, one);
}
