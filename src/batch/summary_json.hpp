#pragma once
// The pieces every run summary file is made of: amounts as exact decimals (a JSON library's
// double would not keep the cents of a large total), return codes and calculators not called.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/compare_summary.hpp"
#include "batch/run_summary.hpp"

namespace quorvelin {

using SummaryJson = nlohmann::ordered_json;

// An amount of `cents`, written by dump_exact_json as a JSON number with two decimals.
SummaryJson exact_amount(long long cents);
// The summary as text, two blanks an indent, with a newline at the end.
std::string dump_exact_json(const SummaryJson& summary);

// {"05": 3, ...}: the claims of each return code, and "other" for those not two digits.
SummaryJson return_codes_json(const RunCounts& counts);
SummaryJson missing_json(const std::vector<MissingCalculator>& missing);
// Each file with its path, size, SHA-256 and entries.
SummaryJson sources_json(const std::vector<TableSource>& sources);
// The program, its version, the input, the start and the files (and a comparison's proposed
// files), with the digest of each side's files together as the service names it.
SummaryJson run_facts_json(const RunFacts& facts);
// A priced run's figures: claims and payments by return code and by area, the distribution of
// payments and the shares of low-utilisation, outlier and partial-episode payments.
SummaryJson price_figures_json(const CompareTally& tally);

}  // namespace quorvelin
