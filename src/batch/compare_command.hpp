#pragma once
// `quorvelin compare`: each claim of a file priced under the current reference files and under
// proposed ones, with both payments and the difference.

#include <string>

namespace quorvelin {

struct CompareOptions {
  std::string input;   // empty: standard input
  std::string output;  // empty: standard output
  std::string from = "record";
  std::string to = "csv";
  unsigned jobs = 0;    // 0: the number of cores
  bool digits = false;  // numbers of the whole priced claims as the record's digit strings
  bool quiet = false;   // no summary and no progress line on standard error
  bool full = false;    // rows carry both sides' whole priced claims
  std::string summary;  // the summary as JSON to this file as well
  std::string report;   // a page of the comparison's facts and charts to this HTML file
  // Proposed reference files; empty: the current one.
  std::string proposed_cbsa;
  std::string proposed_hrg;
  std::string proposed_rev;
  std::string rates;           // the current rates file; empty: QUORVELIN_RATES, else built in
  std::string proposed_rates;  // empty: the current rates
};

// Returns the process exit status, as `quorvelin price` has them.
int run_compare(const CompareOptions& options);

}  // namespace quorvelin
