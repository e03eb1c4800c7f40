#include "batch/run_summary.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace quorvelin {
namespace {

std::string two_digits(std::size_t code) {
  return {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
}

std::string amount_text(unsigned long long cents) {
  const std::string c = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (c.size() == 1 ? "0" + c : c);
}

double per_second(std::size_t claims, double seconds) {
  return seconds > 0 ? static_cast<double>(claims) / seconds : 0;
}

}  // namespace

void RunCounts::count(const PricingResult& result) {
  ++claims;
  if (result.status == PricingStatus::kNotPriced) {
    ++not_priced;
    return;
  }
  const Unsigned<2>& rtc = result.rtc();
  if (rtc.numeric())
    ++return_codes[static_cast<std::size_t>(rtc.whole())];
  else
    ++other_return_codes;
  const auto& total = result.total_payment();
  const unsigned long long cents =
      total.numeric() ? static_cast<unsigned long long>(total.whole()) : 0;
  switch (result.status) {
    case PricingStatus::kPriced:
      ++priced;
      total_payment_cents += cents;
      break;
    case PricingStatus::kRejected:
      ++rejected;
      break;
    case PricingStatus::kUnknown:
      ++unknown;
      unknown_payment_cents += cents;
      break;
    case PricingStatus::kNotPriced:
      break;
  }
}

void RunCounts::add(const RunCounts& other) {
  claims += other.claims;
  priced += other.priced;
  rejected += other.rejected;
  not_priced += other.not_priced;
  unknown += other.unknown;
  for (std::size_t i = 0; i < return_codes.size(); ++i) return_codes[i] += other.return_codes[i];
  other_return_codes += other.other_return_codes;
  total_payment_cents += other.total_payment_cents;
  unknown_payment_cents += other.unknown_payment_cents;
}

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
  std::string codes;
  for (std::size_t code = 0; code < counts.return_codes.size(); ++code)
    if (counts.return_codes[code] > 0)
      codes += (codes.empty() ? "" : ", ") + two_digits(code) + " x " +
               std::to_string(counts.return_codes[code]);
  if (counts.other_return_codes > 0)
    codes += (codes.empty() ? "" : ", ") + std::string("other x ") +
             std::to_string(counts.other_return_codes);
  if (!codes.empty()) text += program + ": return codes " + codes + "\n";
  char timing[96];
  std::snprintf(timing, sizeof timing, "; %.2f s, %.0f claims per second\n", seconds,
                per_second(counts.claims, seconds));
  text += program + ": total payment " + amount_text(counts.total_payment_cents) + timing;
  if (counts.unknown > 0)
    text += program + ": payment of the claims with a return code of unknown meaning " +
            amount_text(counts.unknown_payment_cents) + ", not in the total\n";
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

std::string summary_json(const RunCounts& counts, const std::vector<MissingCalculator>& missing,
                         double seconds, bool complete) {
  nlohmann::ordered_json codes = nlohmann::ordered_json::object();
  for (std::size_t code = 0; code < counts.return_codes.size(); ++code)
    if (counts.return_codes[code] > 0) codes[two_digits(code)] = counts.return_codes[code];
  if (counts.other_return_codes > 0) codes["other"] = counts.other_return_codes;
  nlohmann::ordered_json modules = nlohmann::ordered_json::array();
  for (const MissingCalculator& m : missing)
    modules.push_back({{"calculator", m.module},
                       {"claims", m.claims},
                       {"first_record", m.first_record},
                       {"thru_date", m.thru_date},
                       {"message", m.reason}});
  nlohmann::ordered_json summary = {
      {"complete", complete},
      {"claims_read", counts.claims},
      {"priced", counts.priced},
      {"rejected", counts.rejected},
      {"not_priced", counts.not_priced},
      {"unknown", counts.unknown},
      {"return_codes", codes},
      {"total_payment", "TOTAL"},
      {"unknown_payment", "UNKNOWN"},
      {"seconds", seconds},
      {"claims_per_second", per_second(counts.claims, seconds)},
      {"not_priced_calculators", modules},
  };
  // The total is exact to the cent, which a JSON library's double would not keep.
  std::string text = summary.dump(2) + "\n";
  for (const auto& [slot, cents] :
       {std::pair<std::string, unsigned long long>{"\"TOTAL\"", counts.total_payment_cents},
        {"\"UNKNOWN\"", counts.unknown_payment_cents}})
    text.replace(text.find(slot), slot.size(), amount_text(cents));
  return text;
}

}  // namespace quorvelin
