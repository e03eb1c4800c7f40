#pragma once
// What the batch fuzz targets share: the default tables, reading and writing claim files
// through `quorvelin convert` in this process, pricing one claim as `quorvelin price` does, the
// checks of its output formats, and reading a priced CSV back.

#include <unistd.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/convert_command.hpp"
#include "claim_invariants.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/pricer.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"
#include "formats/priced_claim.hpp"
#include "fuzz_support.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin::fuzz {

// A claim in a record file: its 650 bytes and a newline.
inline constexpr std::size_t kRecordLine = sizeof(ClaimRecord) + 1;

// The default reference data with its index, loaded once for the process, and a pricer over
// it with no older calculator installed.
inline Pricer& default_pricer() {
  static Pricer* pricer = [] {
    auto tables = make_reference_tables();
    const std::string data = std::string(QUORVELIN_SOURCE_DIR) + "/data/";
    FileErrors errors{};
    load_reference_tables_from({data + "CBSAX.txt", data + "HRG.txt", data + "REV.txt"}, *tables,
                               errors);
    if (errors.any()) broken("the default reference data loads", data);
    return new Pricer(make_pricing_tables(std::move(tables)), *new CalculatorModules(""));
  }();
  return *pricer;
}

// A run of `quorvelin convert` in this process at one job, as the program reads and writes
// claim files, with the file and the output in memory.
struct Converted {
  int status = 0;
  std::string output;
  std::string errors;  // what it told on standard error
};

inline Converted convert(std::string_view file, const char* from, const char* to) {
  static MemoryFile* input = new MemoryFile("convert-input");
  static MemoryFile* output = new MemoryFile("convert-output");
  input->assign(file);
  ConvertOptions options;
  options.input = input->path();
  options.output = output->path();
  options.from = from;
  options.to = to;
  options.jobs = 1;
  Converted run;
  {
    CapturedErrors errors;
    run.status = run_convert(options);
    run.errors = errors.str();
  }
  run.output = output->contents();
  return run;
}

// The claims of a record file as the program read them: whole records, each with its newline.
inline std::vector<ClaimRecord> claims_of_records(std::string_view records) {
  QUORVELIN_FUZZ_CHECK(records.size() % kRecordLine == 0, "records are read whole",
                       std::to_string(records.size()) + " bytes");
  std::vector<ClaimRecord> claims(records.size() / kRecordLine);
  for (std::size_t n = 0; n < claims.size(); ++n) {
    QUORVELIN_FUZZ_CHECK(records[(n + 1) * kRecordLine - 1] == '\n',
                         "each record read ends in a newline", std::to_string(n + 1));
    std::memcpy(&claims[n], records.data() + n * kRecordLine, sizeof(ClaimRecord));
  }
  return claims;
}

// The message of a run that stopped on the claim after the ones it wrote: `named` is how the
// reader names that claim ("record 3: ", "claim 3 (line ").
inline void check_stopped(const Converted& run, const std::string& named) {
  const std::string program = "quorvelin convert: ";
  QUORVELIN_FUZZ_CHECK(
      run.errors.starts_with(program + named) &&
          run.errors.ends_with(program + "stopped; every claim before it has been written\n"),
      "a run stops naming the claim", shown(run.errors.substr(0, 200)));
}

// The priced claims of one input in the output formats.
struct PricedOutputs {
  bool jsonl = false;  // JSON lines are written and checked as well
  std::vector<ClaimRecord> claims;
  std::string records;
  std::string csv = csv_output_header();
  std::string jsonl_text;
  // Claims already priced in this input, by their bytes as read, with the priced record: a
  // claim that comes again must price to the same bytes and is not written again.
  std::unordered_map<std::string_view, std::size_t> seen;
  // The records of the claims written in CSV, which it reads back to.
  std::size_t records_in_csv = 0;
};

// Claims of an input written in CSV and JSON lines, and read back: formatting and reading a
// claim's some hundred columns costs several times pricing it, an input holds up to hundreds
// of claims, and each claim is the first of some other input.
inline constexpr std::size_t kClaimsWritten = 4;

// Valid JSON with every column there as a member, in the writer's order, a number or a
// string. A key's text cannot stand inside a string value, whose quotes are escaped.
inline void check_json_line(std::string_view line) {
  QUORVELIN_FUZZ_CHECK(nlohmann::json::accept(line), "a JSON line is valid JSON", shown(line));
  std::size_t at = 0;
  std::string key;
  for (const auto columns : {claim_columns(), reserved_columns()}) {
    for (const ClaimColumn& column : columns) {
      key.assign("\"").append(column.name).append("\":");
      at = line.find(key, at);
      const char value = at == std::string_view::npos ? '\0' : line[at + key.size()];
      QUORVELIN_FUZZ_CHECK(value == '"' || value == '-' || (value >= '0' && value <= '9'),
                           "a JSON line carries every column", column.name);
    }
  }
}

// `input` is held by the caller for as long as `out`.
inline void price_claim(const ClaimRecord& input, PricedOutputs& out) {
  Pricer& pricer = default_pricer();
  ClaimRecord claim = input;
  PricingTrace trace;
  const PricingResult priced = pricer.price(claim, &trace);
  const std::string_view read(reinterpret_cast<const char*>(&input), sizeof input);
  const auto [earlier, first] = out.seen.try_emplace(read, out.claims.size());
  if (!first) {
    QUORVELIN_FUZZ_CHECK(std::memcmp(&out.claims[earlier->second], &claim, sizeof claim) == 0,
                         "the same claim prices the same again", "");
    return;
  }
  check_priced_claim(input, claim, priced.trace != nullptr);

  const std::size_t record_start = out.records.size();
  out.records.append(reinterpret_cast<const char*>(&claim), sizeof claim).push_back('\n');
  QUORVELIN_FUZZ_CHECK(out.records.size() - record_start == sizeof(ClaimRecord) + 1,
                       "an output record is 650 bytes and a newline", "");
  out.claims.push_back(claim);
  if (out.claims.size() > kClaimsWritten) return;
  append_csv_row(out.csv, priced, false);
  out.records_in_csv = out.records.size();
  if (out.jsonl) {
    const std::size_t json_start = out.jsonl_text.size();
    append_json_line(out.jsonl_text, priced, false);
    const std::string_view line = std::string_view(out.jsonl_text).substr(json_start);
    QUORVELIN_FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
                         "a JSON line is one line", shown(line));
    // Lexing a line costs more than writing it.
    if (out.claims.size() == 1) check_json_line(line);
  }
}

// The claims written in CSV read back, through the program's own reader, to the same bytes,
// whatever they were.
inline void check_csv_reads_back(const PricedOutputs& out) {
  const std::string_view records = std::string_view(out.records).substr(0, out.records_in_csv);
  const Converted back = convert(out.csv, "csv", "record");
  QUORVELIN_FUZZ_CHECK(back.status == 0 && back.errors.empty(), "a priced CSV reads back",
                       shown(back.errors.substr(0, 200)));
  if (back.output != records) {
    std::size_t byte = 0;
    while (byte < back.output.size() && byte < records.size() && back.output[byte] == records[byte])
      ++byte;
    const std::size_t start = byte - byte % kRecordLine;
    broken("a priced CSV reads back to the same bytes",
           "record " + std::to_string(byte / kRecordLine + 1) + ", byte " +
               std::to_string(byte % kRecordLine) + ": " +
               shown(records.substr(start, sizeof(ClaimRecord))) + " came back as " +
               shown(std::string_view(back.output).substr(start, sizeof(ClaimRecord))));
  }
}

}  // namespace quorvelin::fuzz
