/*
 * Takes a batch run from the command line's words to an exit status. The formats and thread count
 * are checked into a ClaimRun first; the run then opens its files, writes the header, passes the
 * claims through the pipeline, writes the footer and closes the output, in that order. A failure
 * on the way returns at once with status 2 and a message on standard error, and flags in the
 * result tell the caller how far its counts hold.
 */
#include "batch/claim_run.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "batch/claim_files.hpp"
#include "batch/compare_columns.hpp"
#include "formats/claim_json.hpp"
#include "records/write_all.hpp"

namespace quorvelin {
namespace {

// Gives 0 for a pipe, a terminal or a failed fstat, which have no size to measure progress
// against, and for an empty file.
std::size_t regular_file_size(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
}

std::string output_name(const std::string& output) {
  return output.empty() || output == "-" ? "(standard output)" : output;
}

}  // namespace

bool plan_claim_run(const std::string& from, const std::string& to, unsigned jobs, ClaimRun& run) {
  std::string error;
  const ClaimFormatEntry* in = claim_format_named(from);
  const ClaimFormatEntry* out = claim_format_named(to);
  // Only the first problem found is told. A count of 256 jobs passes and 257 is refused; 0 passes
  // and becomes a real count in run_claim_files.
  if (in == nullptr || !in->file_input)
    error = "--from must be " + either_of(claim_file_formats(true)) + ", not \"" + from + "\"";
  else if (out == nullptr || !out->file_output)
    error = "--to must be " + either_of(claim_file_formats(false)) + ", not \"" + to + "\"";
  else if (jobs > kMostJobs)
    error = "--jobs is at most " + std::to_string(kMostJobs) + ", not " + std::to_string(jobs);
  if (error.empty()) {
    run.from = in->format;
    run.to = out->format;
    run.jobs = jobs;
    return true;
  }
  std::cerr << run.program << ": " << error << "\nRun " << run.program
            << " --help for the options.\n";
  return false;
}

bool write_summary_file(const std::string& path, const std::string& json) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << json;
  // Closing flushes the buffer, so a full disk shows in the state tested next; left to the
  // destructor, that error would be lost.
  file.close();
  return static_cast<bool>(file);
}

ClaimRunResult run_claim_files(const ClaimRun& run) {
  ClaimRunResult result;
  // Stays 2 through each early return; only the end of a whole run sets it to 0.
  result.status = 2;
  const auto fail = [&](const std::string& message) {
    std::cerr << run.program << ": " << message << "\n";
    return result;
  };
  const auto started = std::chrono::steady_clock::now();
  OpenFile in, out;
  std::string error;
  if (!open_claim_files(run.input, run.output, run.summary, run.report, in, out, error,
                        result.summary_refused))
    return fail(error);
  // A closed reader must be an error to report, not a signal that ends the run unreported.
  std::signal(SIGPIPE, SIG_IGN);
  if (in.get() == STDIN_FILENO && ::isatty(STDIN_FILENO) == 1)
    std::cerr << run.program
              << ": reading claims from standard input (end with Ctrl+D; --input names a file, "
                 "--help lists the options)\n";

  PipelinePlan plan;
  plan.from = run.from;
  plan.to = run.to;
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1. A machine with
  // 300 cores is cut to 256 below.
  plan.jobs = run.jobs != 0 ? run.jobs : std::max(1u, std::thread::hardware_concurrency());
  if (plan.jobs > kMostJobs) plan.jobs = kMostJobs;
  plan.digits = run.digits;
  plan.pricing = run.pricing;
  plan.proposed = run.proposed;
  plan.tallied = run.tallied;
  plan.full = run.full;
  plan.columns.digits = run.digits;
  BlockInput input(in.get(), run.from == ClaimFormat::kCsv ? BlockInput::Kind::kCsvRows
                                                           : BlockInput::Kind::kRecords);
  if (run.from == ClaimFormat::kCsv && !read_csv_columns(input, plan.columns, error))
    return fail(error);
  const ClaimFormatEntry& writer = claim_format(run.to);
  const std::string header = run.proposed != nullptr ? compare_header(run.to, run.full)
                                                     : writer.header(run.pricing != nullptr);
  if (!write_all(out.get(), header))
    return fail("cannot write the output " + output_name(run.output) + ": " + std::strerror(errno) +
                "; the run stopped after 0 claim(s) had been written");

  std::optional<ProgressLine> progress;
  const std::size_t input_size = regular_file_size(in.get());
  if (ProgressLine::wanted(input_size, run.quiet)) {
    // The plan keeps a pointer into this optional, which therefore has to stay filled until
    // run_pipeline returns.
    progress.emplace(STDERR_FILENO, input_size);
    plan.progress = &*progress;
  }
  FileSink output(out.get());
  result.pipeline = run_pipeline(input, output, plan);
  progress.reset();
  const PipelineResult& p = result.pipeline;
  // The counts are already in the result, so a failed write still hands them back. errno belongs
  // to a thread, so the error number is read from the result.
  if (p.write_failed) {
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return fail("cannot write the output " + output_name(run.output) + ": " +
                std::strerror(p.write_error) + "; the run stopped after " +
                std::to_string(p.counts.claims) + " claim(s) had been written");
  }
  // A footer closes only an output whose every claim was written.
  const std::string footer = run.proposed != nullptr || !p.stopped.empty() ? "" : writer.finish();
  if (!write_all(out.get(), footer))
    return fail("cannot write the output " + output_name(run.output) + ": " + std::strerror(errno) +
                " after its last claim; the output is incomplete");
  // A file system may report a failed write only on closing, so counts_hold waits for this check
  // and stays false when it fails.
  if (!out.close()) {
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return fail("cannot write the output " + output_name(run.output) + ": " + std::strerror(errno) +
                " on closing it; the output may be incomplete, no claim can be counted as written");
  }
  // Set before the stop is looked at: a run that stopped early has still closed its output
  // properly, so its counts hold while complete stays false and status stays 2.
  result.counts_hold = true;
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!p.stopped.empty()) {
    std::cerr << run.program << ": " << p.stopped << "\n"
              << run.program << ": stopped; every claim before it has been written\n";
    return result;
  }
  result.complete = true;
  result.status = 0;
  return result;
}

}  // namespace quorvelin
