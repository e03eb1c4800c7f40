#include "batch/convert_command.hpp"

#include "batch/claim_run.hpp"

namespace quorvelin {

int run_convert(const ConvertOptions& options) {
  ClaimRun run{.program = "quorvelin convert",
               .input = options.input,
               .output = options.output,
               .summary = {},
               .digits = options.digits,
               .quiet = true};
  if (!plan_claim_run(options.from, options.to, options.jobs, run)) return 2;
  return run_claim_files(run).status;
}

}  // namespace quorvelin
