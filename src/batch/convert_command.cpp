/*
 * Rewrites a claim file in another format: the options become a run with no pricing data attached,
 * planning settles formats and threads, and the run then moves the claims. A JSON summary follows
 * if one was asked for.
 */
#include "batch/convert_command.hpp"

#include <iostream>

#include "batch/claim_run.hpp"
#include "batch/summary_json.hpp"

namespace quorvelin {

int run_convert(const ConvertOptions& options) {
  ClaimRun run{.program = "quorvelin convert",
               .input = options.input,
               .output = options.output,
               .summary = options.summary,
               .report = {},
               .digits = options.digits,
               .quiet = true};
  if (!plan_claim_run(options.from, options.to, options.jobs, run)) return 2;
  const RunFacts facts = run_facts(run.program, options.input);
  const ClaimRunResult done = run_claim_files(run);
  // A refused summary leaves its file unwritten, and the run's own status stands.
  if (options.summary.empty() || done.summary_refused) return done.status;
  SummaryJson summary = run_facts_json(facts);
  summary.update(SummaryJson{
      {"complete", done.complete},
      {"claims_read", done.counts_hold ? done.pipeline.counts.claims : 0},
      {"seconds", done.seconds},
  });
  // A summary that cannot be written turns even a successful conversion into status 2.
  if (!write_summary_file(options.summary, dump_exact_json(summary))) {
    std::cerr << run.program << ": cannot write the summary " << options.summary << "\n";
    return 2;
  }
  return done.status;
}

}  // namespace quorvelin
