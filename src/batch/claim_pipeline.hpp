#pragma once
// Claims read, priced (or only converted) and written by the ordered workers: each thread
// parses, prices and formats a block of its own, and blocks are written in input order; the
// run is counted as it is written.

#include <memory>
#include <string>
#include <vector>

#include "batch/compare_summary.hpp"
#include "batch/progress_line.hpp"
#include "batch/run_summary.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/pricer.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_formats.hpp"
#include "formats/input_blocks.hpp"
#include "pipeline/block_sinks.hpp"

namespace quorvelin {

// The tables of the run with their lookup index and the older-period calculators, shared by
// the threads; each thread prices with a pricer of its own over them.
struct PricingData {
  std::shared_ptr<const PricingTables> tables;
  CalculatorModules* modules = nullptr;
};

struct PipelinePlan {
  ClaimFormat from = ClaimFormat::kRecord;
  ClaimFormat to = ClaimFormat::kRecord;
  unsigned jobs = 1;
  bool digits = false;
  const PricingData* pricing = nullptr;  // null: claims are converted, not priced
  // Given: each claim is priced under these too, and compared rows are written.
  const PricingData* proposed = nullptr;
  bool full = false;     // compared rows carry both priced claims
  bool tallied = false;  // priced claims are counted by area and return code as well
  CsvColumns columns;    // of a CSV input, from its header
  ProgressLine* progress = nullptr;
};

struct PipelineResult {
  RunCounts counts;      // of the claims written
  CompareTally compare;  // of the claims written, when compared or tallied
  std::vector<MissingCalculator> missing;
  std::string stopped;  // the claim or the read that stopped the run, with its number
  bool write_failed = false;
  int write_error = 0;
};

// With `jobs` 1 every claim is read, priced and written on the calling thread, in order.
PipelineResult run_pipeline(BlockInput& input, BlockSink& output, const PipelinePlan& plan);

}  // namespace quorvelin
