/*
 * Prices a claim file and turns the outcome into messages, an optional JSON summary, an optional
 * HTML report and an exit status. The options become a run plan, the tables and modules are
 * attached to it as pricing data, and the finished run goes to one reporting step. A caller that
 * already holds the data enters after the loading; the plan is then made there, before any claim
 * is read.
 */
#include "batch/price_command.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "batch/claim_run.hpp"
#include "batch/run_report.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/pricer.hpp"
#include "pipeline/pricing_tables_load.hpp"
#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

// The run's messages and summary file; returns the exit status.
int report_run(const PriceOptions& options, const ClaimRun& run, const RunFacts& facts,
               const ClaimRunResult& done) {
  const PipelineResult& p = done.pipeline;
  if (done.counts_hold && !options.quiet) {
    std::cerr << missing_text(run.program, p.missing);
    std::cerr << summary_text(run.program, p.counts, done.seconds);
  }
  int status = done.status;
  // Status 1 replaces only a 0, so a run that already failed keeps its own status. With 3 claims
  // not priced, a run that otherwise succeeded exits 1.
  if (status == 0 && p.counts.not_priced > 0) {
    // Even a quiet run says why it exits 1, in one line.
    std::cerr << "quorvelin price: " << p.counts.not_priced
              << " claim(s) could not be priced; each is written as it stood before its "
                 "calculator was called ("
              << (options.quiet ? "run without --quiet to see which modules"
                                : "the modules named above, in QUORVELIN_MODULES")
              << ")\n";
    status = 1;
  }
  // Counts that do not hold are replaced by an empty tally, so the files then show zeros. A failed
  // write is the exception: its counts are still reported.
  const bool held = done.counts_hold || done.pipeline.write_failed;
  const CompareTally none;
  const CompareTally& figures = held ? p.compare : none;
  if (!options.summary.empty() && !done.summary_refused) {
    RunCounts written = held ? p.counts : RunCounts{};
    if (!write_summary_file(options.summary, summary_json(facts, written, p.missing, done.seconds,
                                                          done.complete, &figures))) {
      std::cerr << "quorvelin price: cannot write the summary " << options.summary << "\n";
      // Returning here also skips the report, so a failed summary leaves no new report behind.
      return 2;
    }
  }
  if (!options.report.empty() && !done.summary_refused &&
      !write_summary_file(options.report,
                          price_report_html(facts, figures, done.seconds, done.complete))) {
    std::cerr << "quorvelin price: cannot write the report " << options.report << "\n";
    return 2;
  }
  return status;
}

// The run keeps a tally only when a summary or a report will read it.
ClaimRun planned_run(const PriceOptions& options) {
  return ClaimRun{.program = "quorvelin price",
                  .input = options.input,
                  .output = options.output,
                  .summary = options.summary,
                  .report = options.report,
                  .digits = options.digits,
                  .quiet = options.quiet,
                  .tallied = !options.summary.empty() || !options.report.empty()};
}

}  // namespace

int run_price_with(const PriceOptions& options, const PricingData& data) {
  ClaimRun run = planned_run(options);
  if (!plan_claim_run(options.from, options.to, options.jobs, run)) return 2;
  // The run holds a pointer, so the caller's data must outlive the call to run_claim_files below.
  run.pricing = &data;
  RunFacts facts = run_facts(run.program, options.input);
  facts.tables = data.tables->sources;
  return report_run(options, run, facts, run_claim_files(run));
}

int run_price(const PriceOptions& options) {
  ClaimRun plan = planned_run(options);  // a usage error is told before the tables load
  // This plan serves only as a check and is then dropped; run_price_with makes its own.
  if (!plan_claim_run(options.from, options.to, options.jobs, plan)) return 2;
  std::vector<std::string> messages;
  std::shared_ptr<const PricingTables> tables =
      load_pricing_tables(messages, rates_file_path(options.rates));
  for (const std::string& line : messages) std::cerr << "quorvelin price: " << line << "\n";
  if (!tables) return 2;
  // One set of older-period modules for the run: each is loaded once, in a host process of its
  // own, and takes one claim at a time whatever the number of threads.
  CalculatorModules modules(module_folder());
  // The tables move into the data while the modules are only pointed to, so the modules must stay
  // alive until the run returns.
  const PricingData data{std::move(tables), &modules};
  return run_price_with(options, data);
}

}  // namespace quorvelin
