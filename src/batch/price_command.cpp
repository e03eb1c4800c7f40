#include "batch/price_command.hpp"

#include <fstream>
#include <iostream>
#include <string>

#include "batch/claim_run.hpp"
#include "manager/reference_data.hpp"
#include "manager/reference_index.hpp"
#include "manager/settings.hpp"

namespace quorvelin {
namespace {

constexpr const char* kExternalNames[3] = {"CBSAXFILE", "HRGFILE", "REVFILE"};

bool write_summary_file(const std::string& path, const std::string& json) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << json;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int run_price(const PriceOptions& options) {
  ClaimRun run{.program = "quorvelin price",
               .input = options.input,
               .output = options.output,
               .digits = options.digits,
               .quiet = options.quiet};
  if (!plan_claim_run(options.from, options.to, options.jobs, run)) return 2;

  // Without every table no claim can be priced right, so nothing is priced.
  auto tables = make_reference_tables();
  FileErrors errors{};
  load_reference_tables(*tables, errors);
  if (errors.any()) {
    for (int i = 0; i < 3; ++i) {
      const FileErrorBlock& block = errors.files[i];
      if (!block.recorded()) continue;
      std::string text = block.wk_file_error_text.str();
      text.erase(text.find_last_not_of(' ') + 1);
      std::string label = block.wk_file_error_label.str();
      label.erase(label.find_last_not_of(' ') + 1);
      std::cerr << "quorvelin price: " << label << ": status " << block.wk_file_error_status.str()
                << ": " << text << " (" << kExternalNames[i] << " = "
                << reference_file_path(kExternalNames[i]) << ")\n";
    }
    std::cerr << "quorvelin price: no claims were priced; set CBSAXFILE, HRGFILE and REVFILE to "
                 "the reference files, or unset them to use "
              << default_data_folder() << "\n";
    return 2;
  }

  const LookupIndex index = build_lookup_index(*tables);
  const PricingData data{*tables, index, nullptr};
  run.pricing = &data;
  const ClaimRunResult done = run_claim_files(run);

  const PipelineResult& p = done.pipeline;
  if (done.counts_hold) std::cerr << missing_text(run.program, p.missing);
  if (done.counts_hold && !options.quiet)
    std::cerr << summary_text(run.program, p.counts, done.seconds);
  int status = done.status;
  if (status == 0 && p.counts.not_priced > 0) {
    std::cerr << "quorvelin price: " << p.counts.not_priced
              << " claim(s) could not be priced: set QUORVELIN_MODULES to the folder of the "
                 "older-period calculators\n";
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

}  // namespace quorvelin
