#include "batch/compare_summary.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "batch/summary_json.hpp"
#include "batch/compare_columns.hpp"

namespace quorvelin {
namespace {

using Json = nlohmann::ordered_json;

long long paid_cents(const PricedClaim& priced) {
  if (pricing_status(priced) != PricingStatus::kPriced) return 0;
  const auto& total = priced.claim.hha_outputs.hha_total_payment;
  return total.numeric() ? total.whole() : 0;
}

void add_to(CompareBuckets& buckets, const std::string& current_key,
            const std::string& proposed_key, long long current_cents, long long proposed_cents) {
  CompareBucket& c = buckets[current_key];
  ++c.current_claims;
  c.current_cents += current_cents;
  CompareBucket& p = current_key == proposed_key ? c : buckets[proposed_key];
  ++p.proposed_claims;
  p.proposed_cents += proposed_cents;
}

void add_all(CompareBuckets& to, const CompareBuckets& from) {
  for (const auto& [key, bucket] : from) to[key].add(bucket);
}

double per_second(std::size_t claims, double seconds) {
  return seconds > 0 ? static_cast<double>(claims) / seconds : 0;
}

Json side_json(const RunCounts& counts) {
  return {{"priced", counts.priced},
          {"rejected", counts.rejected},
          {"not_priced", counts.not_priced},
          {"return_codes", return_codes_json(counts)},
          {"total_payment", exact_amount(static_cast<long long>(counts.total_payment_cents))}};
}

Json buckets_json(const CompareBuckets& buckets) {
  Json list = Json::array();
  for (const auto& [key, b] : buckets)
    list.push_back({{"key", key},
                    {"current_claims", b.current_claims},
                    {"current_payment", exact_amount(b.current_cents)},
                    {"proposed_claims", b.proposed_claims},
                    {"proposed_payment", exact_amount(b.proposed_cents)},
                    {"difference", exact_amount(b.difference_cents())}});
  return list;
}

Json compare_side_json(const CompareSide& side) {
  return {{"hha_rtc", side.rtc}, {"pricing_status", side.status}, {"payment", exact_amount(side.cents)}};
}

}  // namespace

void CompareBucket::add(const CompareBucket& other) {
  current_claims += other.current_claims;
  proposed_claims += other.proposed_claims;
  current_cents += other.current_cents;
  proposed_cents += other.proposed_cents;
}

CompareSide compare_side(const PricedClaim& priced) {
  return {compare_key_text(priced.claim, CompareKey::kReturnCode),
          std::string(pricing_status_name(pricing_status(priced))), paid_cents(priced)};
}

void CompareTally::count(const PricedClaim& current_claim, const PricedClaim& proposed_claim,
                         std::size_t record) {
  const PricingStatus current_status = pricing_status(current_claim);
  const PricingStatus proposed_status = pricing_status(proposed_claim);
  current.count(current_claim, current_status);
  proposed.count(proposed_claim, proposed_status);
  const ClaimRecord& claim = current_claim.claim;
  const CompareSide c = compare_side(current_claim);
  const CompareSide p = compare_side(proposed_claim);
  add_to(by_return_code, c.rtc, p.rtc, c.cents, p.cents);
  const std::string cbsa = compare_key_text(claim, CompareKey::kCbsa);
  add_to(by_cbsa, cbsa, cbsa, c.cents, p.cents);
  add_to(by_case_mix_group, compare_key_text(claim, CompareKey::kCaseMixGroup),
         compare_key_text(proposed_claim.claim, CompareKey::kCaseMixGroup), c.cents, p.cents);
  const std::string provider = compare_key_text(claim, CompareKey::kProvider);
  add_to(by_provider, provider, provider, c.cents, p.cents);
  if (c.rtc != p.rtc || current_status != proposed_status)
    changed.push_back(
        {record, compare_key_text(claim, CompareKey::kClaimId), provider, cbsa, c, p});
}

void CompareTally::add(const CompareTally& other) {
  current.add(other.current);
  proposed.add(other.proposed);
  add_all(by_return_code, other.by_return_code);
  add_all(by_cbsa, other.by_cbsa);
  add_all(by_case_mix_group, other.by_case_mix_group);
  add_all(by_provider, other.by_provider);
  changed.insert(changed.end(), other.changed.begin(), other.changed.end());
}

std::vector<std::pair<std::string, CompareBucket>> largest_changes(const CompareBuckets& buckets,
                                                                   std::size_t most) {
  std::vector<std::pair<std::string, CompareBucket>> list(buckets.begin(), buckets.end());
  const auto size = [](const auto& entry) {
    const long long d = entry.second.difference_cents();
    return d < 0 ? -d : d;
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const auto& a, const auto& b) { return size(a) > size(b); });
  std::erase_if(list, [](const auto& entry) { return entry.second.difference_cents() == 0; });
  if (list.size() > most) list.resize(most);
  return list;
}

std::string compare_summary_text(const std::string& program, const CompareTally& tally,
                                 double seconds) {
  const auto side = [&](const char* name, const RunCounts& counts) {
    return program + ": " + name + ": " + std::to_string(counts.priced) + " priced, " +
           std::to_string(counts.rejected) + " rejected, " + std::to_string(counts.not_priced) +
           " not priced; total payment " +
           cents_text(static_cast<long long>(counts.total_payment_cents)) + "\n";
  };
  const long long difference = static_cast<long long>(tally.proposed.total_payment_cents) -
                               static_cast<long long>(tally.current.total_payment_cents);
  std::string text = program + ": " + std::to_string(tally.current.claims) +
                     (tally.current.claims == 1 ? " claim" : " claims") + " read\n";
  text += side("current ", tally.current);
  text += side("proposed", tally.proposed);
  char timing[96];
  std::snprintf(timing, sizeof timing, "; %.2f s, %.0f claims per second\n", seconds,
                per_second(tally.current.claims, seconds));
  text += program + ": difference " + signed_cents_text(difference) + "; " +
          std::to_string(tally.changed.size()) + " claim(s) changed return code or status" +
          timing;
  const auto areas = largest_changes(tally.by_cbsa, 10);
  if (!areas.empty()) text += program + ": largest changes by area (CBSA):\n";
  for (const auto& [key, b] : areas) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-5s %14s -> %14s  %15s  (%zu claims)\n", key.c_str(),
                  cents_text(b.current_cents).c_str(), cents_text(b.proposed_cents).c_str(),
                  signed_cents_text(b.difference_cents()).c_str(), b.current_claims);
    text += program + ":" + line;
  }
  return text;
}

std::string compare_summary_json(const CompareTally& tally,
                                 const std::vector<MissingCalculator>& missing, double seconds,
                                 bool complete) {
  Json changed = Json::array();
  for (const ChangedClaim& c : tally.changed)
    changed.push_back({{"record", c.record},
                       {"hha_claim_id", c.claim_id},
                       {"hha_provider_id", c.provider},
                       {"hha_cbsa", c.cbsa},
                       {"current", compare_side_json(c.current)},
                       {"proposed", compare_side_json(c.proposed)},
                       {"difference", exact_amount(c.proposed.cents - c.current.cents)}});
  Json summary = {
      {"complete", complete},
      {"claims_read", tally.current.claims},
      {"current", side_json(tally.current)},
      {"proposed", side_json(tally.proposed)},
      {"difference", exact_amount(static_cast<long long>(tally.proposed.total_payment_cents) -
                                  static_cast<long long>(tally.current.total_payment_cents))},
      {"by_return_code", buckets_json(tally.by_return_code)},
      {"by_cbsa", buckets_json(tally.by_cbsa)},
      {"by_case_mix_group", buckets_json(tally.by_case_mix_group)},
      {"by_provider", buckets_json(tally.by_provider)},
      {"changed_claims", changed},
      {"seconds", seconds},
      {"claims_per_second", per_second(tally.current.claims, seconds)},
      {"not_priced_calculators", missing_json(missing)},
  };
  return dump_exact_json(summary);
}

}  // namespace quorvelin
