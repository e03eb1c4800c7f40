#include "batch/price_command.hpp"

#include <fstream>
#include <iostream>
#include <string>

#include "batch/claim_run.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/pricer.hpp"
#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

bool write_summary_file(const std::string& path, const std::string& json) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << json;
  file.close();
  return static_cast<bool>(file);
}

// The reference tables with their index, or null when a file failed: without every table no
// claim can be priced right, so nothing is priced.
std::shared_ptr<const PricingTables> load_pricing_tables() {
  auto tables = make_reference_tables();
  FileErrors errors{};
  const ReferenceLoad load = load_reference_tables(*tables, errors);
  // Errors and warnings alike; only an error stops the run.
  for (const LoadMessage& message : load_messages(errors, load))
    std::cerr << "quorvelin price: " << format_load_message(message) << "\n";
  if (errors.any()) {
    std::cerr << "quorvelin price: no claims were priced; set CBSAXFILE, HRGFILE and REVFILE to "
                 "the reference files, or unset them to use "
              << default_data_folder() << "\n";
    return nullptr;
  }
  return make_pricing_tables(std::move(tables));
}

// The run's messages and summary file; returns the exit status.
int report_run(const PriceOptions& options, const ClaimRun& run, const ClaimRunResult& done) {
  const PipelineResult& p = done.pipeline;
  if (done.counts_hold) std::cerr << missing_text(run.program, p.missing);
  if (done.counts_hold && !options.quiet)
    std::cerr << summary_text(run.program, p.counts, done.seconds);
  int status = done.status;
  if (status == 0 && p.counts.not_priced > 0) {
    std::cerr << "quorvelin price: " << p.counts.not_priced
              << " claim(s) could not be priced; each is written as it stood before its "
                 "calculator was called (the modules named above, in QUORVELIN_MODULES)\n";
    status = 1;
  }
  if (!options.summary.empty()) {
    RunCounts written = done.counts_hold || done.pipeline.write_failed ? p.counts : RunCounts{};
    if (!write_summary_file(options.summary,
                            summary_json(written, p.missing, done.seconds, done.complete))) {
      std::cerr << "quorvelin price: cannot write the summary " << options.summary << "\n";
      return 2;
    }
  }
  return status;
}

}  // namespace

int run_price(const PriceOptions& options) {
  ClaimRun run{.program = "quorvelin price",
               .input = options.input,
               .output = options.output,
               .digits = options.digits,
               .quiet = options.quiet};
  if (!plan_claim_run(options.from, options.to, options.jobs, run)) return 2;
  std::shared_ptr<const PricingTables> tables = load_pricing_tables();
  if (!tables) return 2;
  // One set of older-period modules for the run: each is loaded once, in a host process of its
  // own, and takes one claim at a time whatever the number of threads.
  CalculatorModules modules(calculator_modules_folder());
  const PricingData data{std::move(tables), &modules};
  run.pricing = &data;
  return report_run(options, run, run_claim_files(run));
}

}  // namespace quorvelin
