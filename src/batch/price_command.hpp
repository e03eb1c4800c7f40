#pragma once
// `quorvelin price`: pricing of claim files.

#include <string>

namespace quorvelin {

struct PriceOptions {
  std::string input;   // empty: standard input
  std::string output;  // empty: standard output
  std::string from = "record";
  std::string to = "record";
  unsigned jobs = 0;    // 0: the number of cores
  bool digits = false;  // CSV and JSON numbers as the record's digit strings
  bool quiet = false;   // no summary and no progress line on standard error
  std::string summary;  // the summary as JSON to this file as well
  std::string report;   // a page of the run's facts and charts to this HTML file
  std::string rates;    // the period's rates file; empty: QUORVELIN_RATES, else built in
};

struct PricingData;

// Returns the process exit status.
int run_price(const PriceOptions& options);

// The same run with tables and modules already loaded, for a process that prices many files in
// turn (a fuzz target); the load's messages are the caller's to write.
int run_price_with(const PriceOptions& options, const PricingData& data);

}  // namespace quorvelin
