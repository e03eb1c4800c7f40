#pragma once
// What a run of `quorvelin price` did: claims by status, return codes, the total payment, and
// each older-period calculator that could not be called, reported once with its count.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "formats/priced_claim.hpp"
#include "records/amounts.hpp"
#include "records/table_source.hpp"

namespace quorvelin {

struct CompareTally;

struct RunCounts {
  std::size_t claims = 0;
  std::size_t priced = 0;
  std::size_t rejected = 0;
  std::size_t not_priced = 0;
  // A return code the table does not hold: neither paid nor rejected, so its payment is kept
  // apart from the total.
  std::size_t unknown = 0;
  std::array<std::size_t, 100> return_codes{};
  std::size_t other_return_codes = 0;  // not two digits
  MoneyTotal total_payment;
  MoneyTotal unknown_payment;

  void count(const PricingResult& result);
  void count(const Unsigned<2>& rtc, PricingStatus status, const Unsigned<9, 2>& total_payment);
  void add(const RunCounts& other);
};

// What a run was made of, so that a reader of its summary or report can tell which files and
// which program priced it.
struct RunFacts {
  std::string program;  // "quorvelin price"
  std::string input;    // the claim file, or "(standard input)"
  std::string started;  // UTC: "2026-12-25T05:30:00Z"
  std::vector<TableSource> tables;
  std::vector<TableSource> proposed_tables;  // a comparison's other side
};

// The facts of a run of `program` reading `input`, starting now.
RunFacts run_facts(const std::string& program, const std::string& input);

struct MissingCalculator {
  std::string module;
  std::size_t claims = 0;
  std::size_t first_record = 0;
  std::string thru_date;  // of the first record
  std::string reason;     // the not-priced message of the first record
};

// Counts a claim of `module` into the list, keeping the first record's details.
void add_missing(std::vector<MissingCalculator>& list, const MissingCalculator& claim);

// "05" for 5.
std::string two_digit_code(std::size_t code);
// An amount of cents with its point: "1413.26", "-0.05"; with a "+" before a rise.
std::string cents_text(long long cents);
std::string money_text(MoneyTotal total);
std::string signed_cents_text(long long cents);

// Lines for standard error, each beginning with `program`.
std::string summary_text(const std::string& program, const RunCounts& counts, double seconds);
std::string missing_text(const std::string& program, const std::vector<MissingCalculator>& list);
// The same as one JSON object. `complete`: the whole input was priced and written.
// `figures`: the run's claims counted by area and return code, or null.
std::string summary_json(const RunFacts& facts, const RunCounts& counts,
                         const std::vector<MissingCalculator>& missing, double seconds,
                         bool complete, const CompareTally* figures = nullptr);

}  // namespace quorvelin
