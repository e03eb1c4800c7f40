#pragma once
// What a run of `quorvelin compare` found: each side's counts and total, the difference overall
// and by return code, area, case-mix group and provider, and the claims whose return code or
// status changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/amount_bins.hpp"
#include "batch/run_summary.hpp"
#include "formats/priced_claim.hpp"

namespace quorvelin {

// One side of a claim as the comparison keeps it: the fields it is counted by.
struct ComparedSide {
  Unsigned<2> rtc;
  Text<5> case_mix_group;  // of entry 1
  Unsigned<9, 2> total_payment;
  bool outlier = false;  // an outlier payment was made
  PricingStatus status = PricingStatus::kNotPriced;

  // A claim that is not paid on a side adds nothing to that side's payment.
  long long payment_cents() const;
};

// A claim priced on both sides, small enough to keep for the claims that changed.
struct ComparedEntry {
  std::size_t record = 0;  // the claim's number in the input, from 1
  Text<12> claim_id;
  Text<6> provider;
  Text<5> cbsa;
  ComparedSide current;
  ComparedSide proposed;

  long long difference_cents() const { return proposed.payment_cents() - current.payment_cents(); }
  bool changed() const;  // the return code or the status
};

ComparedEntry compared_entry(const PricingResult& current, const PricingResult& proposed,
                             std::size_t record);

// Claims and payments of one key (an area, a group, ...) on each side.
struct CompareBucket {
  std::size_t current_claims = 0;
  std::size_t proposed_claims = 0;
  long long current_cents = 0;
  long long proposed_cents = 0;

  long long difference_cents() const { return proposed_cents - current_cents; }
  void add(const CompareBucket& other);
};

// A key field's bytes (at most eight) packed into one word, so that counting a claim costs a
// hash of a word; the key's text is made once per key, when the summary is written.
using PackedKey = std::uint64_t;
using CompareBuckets = std::unordered_map<PackedKey, CompareBucket>;

// The claim fields a comparison is written and counted by.
enum class CompareKey { kClaimId, kProvider, kCbsa, kCaseMixGroup, kReturnCode };

// A field's bytes as the rows write them.
std::string compare_key_text(std::string_view bytes, CompareKey key);

struct CompareTally {
  RunCounts current;
  RunCounts proposed;
  // Return code and case-mix group are each side's own; area and provider are the claim's.
  CompareBuckets by_return_code;
  CompareBuckets by_cbsa;
  CompareBuckets by_case_mix_group;
  CompareBuckets by_provider;
  std::vector<ComparedEntry> changed;  // in input order once the run is gathered
  // Of the current side's paid claims: their payments by bin, and how many were paid at the
  // low-utilisation rate (return codes 06, 14), with an outlier payment, or as a partial
  // episode (09, 11, 12, 13).
  std::array<std::size_t, kPaymentBins.size()> payment_bins{};
  std::size_t low_utilisation = 0;
  std::size_t outlier = 0;
  std::size_t partial_episode = 0;
  std::array<std::size_t, kDifferenceBins.size()> difference_bins{};

  void count(const ComparedEntry& entry);
  void add(const CompareTally& other);
  void put_changed_in_input_order();
};

// Claims whose return code went from one code to another.
struct CodeChange {
  std::string from;
  std::string to;
  std::size_t claims = 0;
};
// In order of the codes.
std::vector<CodeChange> return_code_changes(const CompareTally& tally);

// A bucket with its key as the rows write it ("05", "10180", "1AFKS").
struct KeyedBucket {
  std::string key;
  CompareBucket bucket;
};

// Every bucket of `by`, in key order.
std::vector<KeyedBucket> keyed_buckets(const CompareTally& tally, CompareKey by);
// The buckets whose payment changed most, the largest change first (ties in key order); none
// that did not change.
std::vector<KeyedBucket> largest_changes(const CompareTally& tally, CompareKey by,
                                         std::size_t most);

// Text for standard error, each line beginning with `program`: the totals, the difference, the
// claims that changed and the ten areas whose payment changed most.
std::string compare_summary_text(const std::string& program, const CompareTally& tally,
                                 double seconds);
// All of it as one JSON object, amounts as exact decimals.
std::string compare_summary_json(const RunFacts& facts, const CompareTally& tally,
                                 const std::vector<MissingCalculator>& missing, double seconds,
                                 bool complete);

}  // namespace quorvelin
