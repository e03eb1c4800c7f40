#pragma once
// `quorvelin convert`: claim files from one format into another, without pricing.

#include <string>

namespace quorvelin {

struct ConvertOptions {
  std::string input;   // empty: standard input
  std::string output;  // empty: standard output
  std::string from = "record";
  std::string to = "csv";
  unsigned jobs = 0;
  bool digits = false;
  std::string summary;  // a JSON summary of the run to this file: its input, version, claims
};

// Returns the process exit status: 0, or 2 when the run stopped.
int run_convert(const ConvertOptions& options);

}  // namespace quorvelin
