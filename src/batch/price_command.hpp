#pragma once
// `quorvelin price`: pricing of claim files.

#include <string>

namespace quorvelin {

struct PriceOptions {
  std::string input;   // empty: standard input
  std::string output;  // empty: standard output
  std::string from = "record";
  std::string to = "record";
  unsigned jobs = 0;  // 0: the number of cores
};

// Returns the process exit status.
int run_price(const PriceOptions& options);

}  // namespace quorvelin
