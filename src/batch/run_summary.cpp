/*
 * Tallies the outcome of claims into RunCounts and turns the tally into lines of text and a JSON
 * object. A claim enters through count, and add merges one tally into another, so parts of a run
 * can be counted apart and joined before anything is written. Calculators that could not be called
 * are kept in a list of their own, outside the tally. The writers at the end only read what they
 * are given.
 */
#include "batch/run_summary.hpp"

#include <cstdio>
#include <ctime>

#include "batch/summary_json.hpp"
#include "records/number_text.hpp"

namespace quorvelin {
namespace {

// A run timed at zero seconds gets a rate of 0 instead of a division by zero.
double per_second(std::size_t claims, double seconds) {
  return seconds > 0 ? static_cast<double>(claims) / seconds : 0;
}

}  // namespace

// `code` must be below 100, since the tens have to fit one character: 37 gives '3' and '7'.
std::string two_digit_code(std::size_t code) {
  return {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
}

// The string takes its length from write_units, so the buffer needs no terminator.
std::string cents_text(long long cents) {
  char text[number_text::kMostChars];
  return std::string(text, number_text::write_units(text, cents, 2));
}

std::string money_text(MoneyTotal total) {
  return cents_text(total.cents);
}

// Zero gets no sign, and a fall has its minus from cents_text: 125 gives +1.25, -125 gives -1.25.
std::string signed_cents_text(long long cents) {
  return (cents > 0 ? "+" : "") + cents_text(cents);
}

// Both table lists start empty; run_facts_json writes no table keys until `tables` is filled.
RunFacts run_facts(const std::string& program, const std::string& input) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char started[32];
  std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return {program, input.empty() || input == "-" ? "(standard input)" : input, started, {}, {}};
}

void RunCounts::count(const PricingResult& result) {
  count(result.rtc(), result.status, result.total_payment());
}

void RunCounts::count(const Unsigned<2>& rtc, PricingStatus status,
                      const Unsigned<9, 2>& payment_field) {
  // Counted before the early return, so `claims` is the sum of the four statuses. A claim not
  // priced adds neither a return code nor a payment.
  ++claims;
  if (status == PricingStatus::kNotPriced) {
    ++not_priced;
    return;
  }
  // Two digits make at most 99, the last index of the array.
  if (rtc.numeric())
    ++return_codes[static_cast<std::size_t>(rtc.whole())];
  else
    ++other_return_codes;
  // A payment that is not digits counts nothing.
  const auto payment = payment_field.numeric() ? amount_of(payment_field) : FieldAmount<9, 2>(0);
  // A rejected claim's payment goes into neither total.
  switch (status) {
    case PricingStatus::kPriced:
      ++priced;
      total_payment.add(payment);
      break;
    case PricingStatus::kRejected:
      ++rejected;
      break;
    case PricingStatus::kUnknown:
      ++unknown;
      unknown_payment.add(payment);
      break;
    case PricingStatus::kNotPriced:
      break;
  }
}

// A counter added to RunCounts needs its line here too, or merged tallies lose it.
void RunCounts::add(const RunCounts& other) {
  claims += other.claims;
  priced += other.priced;
  rejected += other.rejected;
  not_priced += other.not_priced;
  unknown += other.unknown;
  for (std::size_t i = 0; i < return_codes.size(); ++i) return_codes[i] += other.return_codes[i];
  other_return_codes += other.other_return_codes;
  total_payment.add(other.total_payment);
  unknown_payment.add(other.unknown_payment);
}

// Adds the count that `claim` carries, so the caller must set it: an entry of 3 joined by one of 2
// becomes 5, while the record, date and reason already listed stay.
void add_missing(std::vector<MissingCalculator>& list, const MissingCalculator& claim) {
  for (MissingCalculator& m : list) {
    if (m.module == claim.module) {
      m.claims += claim.claims;
      return;
    }
  }
  list.push_back(claim);
}

std::string summary_text(const std::string& program, const RunCounts& counts, double seconds) {
  std::string text = program + ": " + std::to_string(counts.claims) +
                     (counts.claims == 1 ? " claim read: " : " claims read: ") +
                     std::to_string(counts.priced) + " priced, " + std::to_string(counts.rejected) +
                     " rejected, " + std::to_string(counts.not_priced) + " not priced";
  if (counts.unknown > 0)
    text += ", " + std::to_string(counts.unknown) + " with a return code of unknown meaning";
  text += "\n";
  // Codes come in ascending order and those without claims are left out: "00 x 3, 15 x 1".
  std::string codes;
  for (std::size_t code = 0; code < counts.return_codes.size(); ++code)
    if (counts.return_codes[code] > 0)
      codes += (codes.empty() ? "" : ", ") + two_digit_code(code) + " x " +
               std::to_string(counts.return_codes[code]);
  if (counts.other_return_codes > 0)
    codes += (codes.empty() ? "" : ", ") + std::string("other x ") +
             std::to_string(counts.other_return_codes);
  if (!codes.empty()) text += program + ": return codes " + codes + "\n";
  char timing[96];
  std::snprintf(timing, sizeof timing, "; %.2f s, %.0f claims per second\n", seconds,
                per_second(counts.claims, seconds));
  text += program + ": total payment " + money_text(counts.total_payment) + timing;
  if (counts.unknown > 0)
    text += program + ": payment of the claims with a return code of unknown meaning " +
            money_text(counts.unknown_payment) + ", not in the total\n";
  return text;
}

std::string missing_text(const std::string& program, const std::vector<MissingCalculator>& list) {
  std::string text;
  for (const MissingCalculator& m : list)
    text += program + ": " + std::to_string(m.claims) + " claim(s) routed to " + m.module +
            " not priced, the first record " + std::to_string(m.first_record) + " (through date " +
            m.thru_date + "): " + m.reason + "\n";
  return text;
}

std::string summary_json(const RunFacts& facts, const RunCounts& counts,
                         const std::vector<MissingCalculator>& missing, double seconds,
                         bool complete, const CompareTally* figures) {
  // The facts go in first because the ordered object writes its keys in the order of insertion.
  SummaryJson summary = run_facts_json(facts);
  summary.update(SummaryJson{
      {"complete", complete},
      {"claims_read", counts.claims},
      {"priced", counts.priced},
      {"rejected", counts.rejected},
      {"not_priced", counts.not_priced},
      {"unknown", counts.unknown},
      {"return_codes", return_codes_json(counts)},
      {"total_payment", exact_amount(counts.total_payment.cents)},
      {"unknown_payment", exact_amount(counts.unknown_payment.cents)},
      {"seconds", seconds},
      {"claims_per_second", per_second(counts.claims, seconds)},
      {"not_priced_calculators", missing_json(missing)},
  });
  if (figures != nullptr) summary.update(price_figures_json(*figures));
  // A plain dump would leave the marks of exact_amount in the text.
  return dump_exact_json(summary);
}

}  // namespace quorvelin
