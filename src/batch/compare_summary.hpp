#pragma once
// What a run of `quorvelin compare` found: each side's counts and total, the difference overall
// and by return code, area, case-mix group and provider, and the claims whose return code or
// status changed.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "batch/priced_claim.hpp"
#include "batch/run_summary.hpp"

namespace quorvelin {

// Claims and payments of one key (an area, a group, ...) on each side. A claim that is not
// paid on a side adds nothing to that side's payment.
struct CompareBucket {
  std::size_t current_claims = 0;
  std::size_t proposed_claims = 0;
  long long current_cents = 0;
  long long proposed_cents = 0;

  long long difference_cents() const { return proposed_cents - current_cents; }
  void add(const CompareBucket& other);
};

using CompareBuckets = std::map<std::string, CompareBucket>;

// One side of a claim as the comparison keeps it.
struct CompareSide {
  std::string rtc;  // two characters, or the field's bytes when they are no code
  std::string status;
  long long cents = 0;  // the payment: the total when paid, otherwise 0
};

struct ChangedClaim {
  std::size_t record = 0;  // the claim's number in the input, from 1
  std::string claim_id;
  std::string provider;
  std::string cbsa;
  CompareSide current;
  CompareSide proposed;
};

// The side a claim was priced to, as the comparison counts it.
CompareSide compare_side(const PricedClaim& priced);

struct CompareTally {
  RunCounts current;
  RunCounts proposed;
  // Return code and case-mix group are each side's own; area and provider are the claim's.
  CompareBuckets by_return_code;
  CompareBuckets by_cbsa;
  CompareBuckets by_case_mix_group;
  CompareBuckets by_provider;
  std::vector<ChangedClaim> changed;  // in input order

  void count(const PricedClaim& current_claim, const PricedClaim& proposed_claim,
             std::size_t record);
  // Adds a later part of the run.
  void add(const CompareTally& other);
};

// Text for standard error, each line beginning with `program`: the totals, the difference, the
// claims that changed and the ten areas whose payment changed most.
std::string compare_summary_text(const std::string& program, const CompareTally& tally,
                                 double seconds);
// All of it as one JSON object, amounts as exact decimals.
std::string compare_summary_json(const CompareTally& tally,
                                 const std::vector<MissingCalculator>& missing, double seconds,
                                 bool complete);

// The buckets whose payment changed most, the largest change first (ties in key order).
std::vector<std::pair<std::string, CompareBucket>> largest_changes(const CompareBuckets& buckets,
                                                                   std::size_t most);

}  // namespace quorvelin
