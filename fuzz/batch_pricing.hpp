#pragma once
// What the batch fuzz targets share: the default tables, pricing one claim as `quorvelin price`
// does, the checks of its three output formats, and reading a priced CSV back.

#include <unistd.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "claim_invariants.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/pricer.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"
#include "formats/input_blocks.hpp"
#include "formats/priced_claim.hpp"
#include "fuzz_support.hpp"
#include "pipeline/block_claims.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin::fuzz {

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

// Reads the claims of a claim file in memory as a run reads them, `block_claims` a block, each
// handed to `claim` with its number; the message of the claim or header that stopped the read.
template <class OnClaim>
std::string read_claim_file(std::string_view text, ClaimFormat from, std::size_t block_claims,
                            OnClaim claim) {
  BlockInput input(
      text, from == ClaimFormat::kCsv ? BlockInput::Kind::kCsvRows : BlockInput::Kind::kRecords);
  std::string error;
  CsvColumns columns;
  if (from == ClaimFormat::kCsv && !read_csv_columns(input, columns, error)) return error;
  InputBlock block;
  RowScratch scratch;
  while (error.empty() && input.next(block, block_claims, block_claims * 64)) {
    std::size_t whole = 0;
    read_block_claims(block, from, columns, scratch, claim, error, whole);
    if (error.empty()) error = block.read_error;
  }
  return error;
}

// The priced claims of one input in the three output formats.
struct PricedOutputs {
  std::vector<ClaimRecord> claims;
  std::string records;
  std::string csv = csv_output_header();
  std::string jsonl;
};

inline void price_claim(const ClaimRecord& input, PricedOutputs& out) {
  Pricer& pricer = default_pricer();
  ClaimRecord claim = input;
  PricingTrace trace;
  const PricingResult priced = pricer.price(claim, &trace);
  check_priced_claim(input, claim, priced.trace != nullptr);

  const std::size_t record_start = out.records.size();
  out.records.append(reinterpret_cast<const char*>(&claim), sizeof claim).push_back('\n');
  QUORVELIN_FUZZ_CHECK(out.records.size() - record_start == sizeof(ClaimRecord) + 1,
                       "an output record is 650 bytes and a newline", "");
  append_csv_row(out.csv, priced, false);
  const std::size_t json_start = out.jsonl.size();
  append_json_line(out.jsonl, priced, false);
  const std::string_view line = std::string_view(out.jsonl).substr(json_start);
  QUORVELIN_FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
                       "a JSON line is one line", shown(line));
  // Valid JSON, checked without building it and for the first claim of an input only: the
  // lexing of every line cost more than the pricing and all other checks (an input holds up to
  // hundreds of claims), and each claim is the first of some other input.
  QUORVELIN_FUZZ_CHECK(!out.claims.empty() || nlohmann::json::accept(line),
                       "a JSON line is valid JSON", shown(line));
  // Every column is there as a member, in the writer's order, a number or a string. A key's
  // text cannot stand inside a string value, whose quotes are escaped.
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
  out.claims.push_back(claim);
}

// The priced CSV reads back to the same bytes, whatever they were.
inline void check_csv_reads_back(const PricedOutputs& out) {
  std::size_t n = 0;
  const std::string error =
      read_claim_file(out.csv, ClaimFormat::kCsv, 256, [&](ClaimRecord& back, std::size_t) {
        QUORVELIN_FUZZ_CHECK(n < out.claims.size(), "a priced CSV reads back as many claims", "");
        const ClaimRecord& priced = out.claims[n++];
        const std::string_view was(reinterpret_cast<const char*>(&priced), sizeof priced);
        const std::string_view is(reinterpret_cast<const char*>(&back), sizeof back);
        QUORVELIN_FUZZ_CHECK(
            was == is, "a priced CSV reads back to the same bytes",
            "row " + std::to_string(n) + ": " + shown(was) + " came back as " + shown(is));
      });
  QUORVELIN_FUZZ_CHECK(error.empty() && n == out.claims.size(), "a priced CSV reads back",
                       "row " + std::to_string(n + 1) + ": " + error);
}

}  // namespace quorvelin::fuzz
