/*
 * Prices the same claims under two sets of tables and reports the outcome. The options are checked
 * and both sides' tables loaded before the shared claim run opens a file, so a refused option or
 * table leaves the output untouched. The run sees the two sides as pointers to data held in
 * run_compare, which must outlive it. The exit status is 0 when all went well, 1 when some pricing
 * could not be made, and 2 when the run was refused or stopped or a summary or report could not be
 * written.
 */
#include "batch/compare_command.hpp"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/claim_run.hpp"
#include "batch/run_report.hpp"
#include "driver/calculator_modules.hpp"
#include "pipeline/pricing_tables_load.hpp"
#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

constexpr const char* kProgram = "quorvelin compare";

// Both sides' tables; each side's load messages say which side they are of. A table that
// loads no entry is refused on either side: a comparison with it would only show its absence.
bool load_sides(const CompareOptions& options, std::shared_ptr<const PricingTables>& current,
                std::shared_ptr<const PricingTables>& proposed) {
  const ReferencePaths current_paths = reference_paths();
  // Starting from a copy, a run that gives only --proposed-hrg differs from the current side in
  // that one file.
  ReferencePaths proposed_paths = current_paths;
  if (!options.proposed_cbsa.empty()) proposed_paths.cbsax = options.proposed_cbsa;
  if (!options.proposed_hrg.empty()) proposed_paths.hrg = options.proposed_hrg;
  if (!options.proposed_rev.empty()) proposed_paths.rev = options.proposed_rev;
  // The current rates are those of --rates, else QUORVELIN_RATES, else the built-in ones; the
  // proposed ones those of --proposed-rates, else the current ones.
  TableSource current_source, proposed_source;
  const auto rates_of = [](const char* side, const std::string& path, TableSource& source) {
    std::string problem;
    std::optional<PeriodRates> rates = load_period_rates(path, problem, &source);
    if (!rates)
      std::cerr << kProgram << ": " << side << " " << problem << "\n"
                << kProgram << ": nothing compared; " << kRatesFileAdvice
                << (std::string_view(side) == "proposed" ? " (--proposed-rates)" : "") << "\n";
    return rates;
  };
  const std::string current_rates_file = rates_file_path(options.rates);
  const std::optional<PeriodRates> current_rates =
      rates_of("current", current_rates_file, current_source);
  if (!current_rates) return false;
  // Copied after the current rates are loaded, so that without --proposed-rates both sides carry
  // the same source.
  proposed_source = current_source;
  const std::optional<PeriodRates> proposed_rates =
      options.proposed_rates.empty()
          ? current_rates
          : rates_of("proposed", options.proposed_rates, proposed_source);
  if (!proposed_rates) return false;
  const auto load = [](const char* side, const ReferencePaths& paths, const PeriodRates& rates,
                       const TableSource& rates_source) {
    PricingTablesLoad loaded = load_pricing_tables_as_found(paths, rates, rates_source);
    for (const std::string& line : loaded.messages)
      std::cerr << kProgram << ": " << side << " " << line << "\n";
    return loaded.complete() ? std::move(loaded.tables) : nullptr;
  };
  // Both sides are loaded before either is tested, so the user sees the messages of both in one
  // go.
  current = load("current", current_paths, *current_rates, current_source);
  proposed = load("proposed", proposed_paths, *proposed_rates, proposed_source);
  if (!current)
    std::cerr << kProgram
              << ": nothing compared; set CBSAXFILE, HRGFILE and REVFILE to the current "
                 "reference files, or unset them to use "
              << default_data_folder() << "\n";
  if (!proposed)
    std::cerr << kProgram
              << ": nothing compared; give --proposed-cbsa, --proposed-hrg and --proposed-rev "
                 "files that load with entries (a file not given is the current one)\n";
  return current && proposed;
}

// The run's messages and summary file; returns the exit status.
int report_compare(const CompareOptions& options, const RunFacts& facts,
                   const ClaimRunResult& done) {
  const PipelineResult& p = done.pipeline;
  if (done.counts_hold) std::cerr << missing_text(kProgram, p.missing);
  if (done.counts_hold && !options.quiet)
    std::cerr << compare_summary_text(kProgram, p.compare, done.seconds);
  int status = done.status;
  // Counts pricings, not claims: a claim that neither side could price adds 2. Status 1 replaces
  // only a 0, so a stopped run keeps its 2.
  const std::size_t not_priced = p.compare.current.not_priced + p.compare.proposed.not_priced;
  if (status == 0 && not_priced > 0) {
    std::cerr << kProgram << ": " << not_priced
              << " pricing(s) of a claim could not be made; each side is written as the claim "
                 "stood before its calculator was called (the modules named above, in "
                 "QUORVELIN_MODULES)\n";
    status = 1;
  }
  // A refused path names the run's own input or output, which writing would truncate.
  if (!options.summary.empty() && !done.summary_refused) {
    const CompareTally none;
    // A summary is written for a failed run too. Its counts are real when the output was closed
    // cleanly or the pipeline itself met the write error; otherwise, as when closing failed, the
    // empty tally stands in, since no claim can be counted as written.
    const CompareTally& written = done.counts_hold || done.pipeline.write_failed ? p.compare : none;
    if (!write_summary_file(options.summary, compare_summary_json(facts, written, p.missing,
                                                                  done.seconds, done.complete))) {
      std::cerr << kProgram << ": cannot write the summary " << options.summary << "\n";
      return 2;
    }
  }
  if (!options.report.empty() && !done.summary_refused) {
    const CompareTally none;
    const CompareTally& written = done.counts_hold || done.pipeline.write_failed ? p.compare : none;
    if (!write_summary_file(options.report,
                            compare_report_html(facts, written, done.seconds, done.complete))) {
      std::cerr << kProgram << ": cannot write the report " << options.report << "\n";
      return 2;
    }
  }
  return status;
}

}  // namespace

int run_compare(const CompareOptions& options) {
  // The formats and jobs keep their defaults until plan_claim_run fills them, and both pricing
  // pointers stay null until the tables are loaded.
  ClaimRun run{.program = kProgram,
               .input = options.input,
               .output = options.output,
               .summary = options.summary,
               .report = options.report,
               .digits = options.digits,
               .quiet = options.quiet,
               .full = options.full};
  // Tested apart from plan_claim_run, which accepts any format that can be written to a file,
  // while compared rows exist only in these two.
  if (options.to != "csv" && options.to != "jsonl") {
    std::cerr << kProgram << ": --to must be csv or jsonl, not \"" << options.to << "\"\nRun "
              << kProgram << " --help for the options.\n";
    return 2;
  }
  if (!plan_claim_run(options.from, options.to, options.jobs, run)) return 2;
  std::shared_ptr<const PricingTables> current, proposed;
  if (!load_sides(options, current, proposed)) return 2;
  // Older-period modules keep their own storage between calls: each side has its own hosts,
  // so one side's claims never leave state behind for the other's.
  CalculatorModules current_modules(module_folder());
  CalculatorModules proposed_modules(module_folder());
  const PricingData current_data{std::move(current), &current_modules};
  const PricingData proposed_data{std::move(proposed), &proposed_modules};
  run.pricing = &current_data;
  run.proposed = &proposed_data;
  RunFacts facts = run_facts(kProgram, options.input);
  // The sources are read through the pricing data because current and proposed were moved from
  // above and are now null.
  facts.tables = current_data.tables->sources;
  facts.proposed_tables = proposed_data.tables->sources;
  // The run is an argument here, so it has finished, with its output closed or failed, before
  // report_compare starts.
  return report_compare(options, facts, run_claim_files(run));
}

}  // namespace quorvelin
