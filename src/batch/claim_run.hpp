#pragma once
// What `quorvelin price` and `quorvelin convert` share: formats by name, the files of the run,
// the CSV header, the pipeline and how its end is told on standard error.

#include <chrono>
#include <string>

#include "batch/claim_pipeline.hpp"

namespace quorvelin {

inline constexpr unsigned kMostJobs = 256;

struct ClaimRun {
  std::string program;  // "quorvelin price", for messages
  std::string input;    // empty or "-": standard input
  std::string output;   // empty or "-": standard output
  std::string summary;  // written after the run (empty: none); never the input nor the output
  std::string report;   // likewise
  ClaimFormat from = ClaimFormat::kRecord;
  ClaimFormat to = ClaimFormat::kRecord;
  unsigned jobs = 0;  // 0: the number of cores
  bool digits = false;
  bool quiet = false;
  const PricingData* pricing = nullptr;   // null: convert
  const PricingData* proposed = nullptr;  // given: compare, written as compared rows
  bool full = false;                      // compared rows carry both priced claims
  bool tallied = false;                   // priced claims counted for a summary or report
};

struct ClaimRunResult {
  int status = 0;  // 0 done, 2 stopped (a file, a malformed claim, the output failed)
  PipelineResult pipeline;
  double seconds = 0;
  bool complete = false;         // every claim of the input was written
  bool counts_hold = false;      // the output was closed cleanly: the counts are of written claims
  bool summary_refused = false;  // the summary or report names the input or the output
};

// The run's formats and threads from the command line's words; false after telling the user
// what is wrong (a usage error).
bool plan_claim_run(const std::string& from, const std::string& to, unsigned jobs, ClaimRun& run);

ClaimRunResult run_claim_files(const ClaimRun& run);

// Writes a run's summary file whole; false when it cannot be written.
bool write_summary_file(const std::string& path, const std::string& json);

}  // namespace quorvelin
