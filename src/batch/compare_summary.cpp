/*
 * Counts compared claims and turns the counts into the text and JSON summaries. Each claim is cut
 * down to a ComparedEntry, which CompareTally::count adds to both sides' totals, to buckets by
 * key, and to the bins and shares. Tallies counted apart are joined with add, after which
 * put_changed_in_input_order has to run if the changed claims are to be listed in input order.
 * Keys stay packed bytes while counting and become text only in keyed_buckets, and money is summed
 * as whole cents, so no total suffers from rounding.
 */
#include "batch/compare_summary.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "batch/summary_json.hpp"
#include "formats/claim_json.hpp"

namespace quorvelin {
namespace {

// The key starts at zero so that the bytes a short field leaves unused are equal for equal fields.
// Its value as a number depends on the machine's byte order, which does not matter as long as only
// unpacked reads it back.
template <std::size_t N>
PackedKey packed(const char (&bytes)[N]) {
  static_assert(N <= sizeof(PackedKey));
  PackedKey key = 0;
  std::memcpy(&key, bytes, N);
  return key;
}

std::string unpacked(PackedKey key, std::size_t width) {
  char bytes[sizeof(PackedKey)];
  std::memcpy(bytes, &key, sizeof bytes);
  return std::string(bytes, std::min(width, sizeof bytes));
}

void add_to(CompareBuckets& buckets, PackedKey current_key, PackedKey proposed_key,
            const ComparedEntry& e) {
  // A claim counts once on each side, perhaps in different buckets. One that moves from group A at
  // 100.00 to group B at 120.00 adds 10000 current cents to A and 12000 proposed cents to B. The
  // first bucket is finished with before the second lookup, which may insert.
  CompareBucket& c = buckets[current_key];
  ++c.current_claims;
  c.current_cents += e.current.payment_cents();
  CompareBucket& p = current_key == proposed_key ? c : buckets[proposed_key];
  ++p.proposed_claims;
  p.proposed_cents += e.proposed.payment_cents();
}

void add_all(CompareBuckets& to, const CompareBuckets& from) {
  // Indexing creates an empty bucket for a key the target has not met, so the two tallies need not
  // share keys.
  for (const auto& [key, bucket] : from) to[key].add(bucket);
}

// Claim ids have no buckets of their own; asking for them gives the provider's.
const CompareBuckets& buckets_of(const CompareTally& tally, CompareKey by) {
  switch (by) {
    case CompareKey::kReturnCode:
      return tally.by_return_code;
    case CompareKey::kCbsa:
      return tally.by_cbsa;
    case CompareKey::kCaseMixGroup:
      return tally.by_case_mix_group;
    case CompareKey::kProvider:
    case CompareKey::kClaimId:
      break;
  }
  return tally.by_provider;
}

// Must agree with the fields that CompareTally::count packs: a width too small would cut the key,
// one too large would add zero bytes to it.
std::size_t key_width(CompareKey by) {
  switch (by) {
    case CompareKey::kReturnCode:
      return sizeof(Unsigned<2>);
    case CompareKey::kCbsa:
    case CompareKey::kCaseMixGroup:
      return sizeof(Text<5>);
    case CompareKey::kProvider:
    case CompareKey::kClaimId:
      break;
  }
  return sizeof(Text<6>);
}

// A run that took no measurable time gives 0, not a division by zero.
double per_second(std::size_t claims, double seconds) {
  return seconds > 0 ? static_cast<double>(claims) / seconds : 0;
}

// Proposed less current, so a positive figure means the proposed side pays more.
long long difference_of_totals(const CompareTally& tally) {
  return (tally.proposed.total_payment - tally.current.total_payment).cents;
}

// The summary file is written by hand: a provider file of a large run has a bucket for each of
// hundreds of thousands of providers, one line each.
class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) {}

  // The name goes out unescaped, so it must be one that needs no escaping; text() quotes its
  // value.
  void key(std::string_view name) { out_.append("\"").append(name).append("\": "); }
  void text(std::string_view value) {
    const std::size_t start = out_.size();
    out_.append(value);
    quote_json_value_since(out_, start);
  }
  void raw(std::string_view value) { out_.append(value); }

 private:
  std::string& out_;
};

void append_side(std::string& out, const char* name, const RunCounts& counts) {
  SummaryJson side = {{"priced", counts.priced},
                      {"rejected", counts.rejected},
                      {"not_priced", counts.not_priced},
                      {"return_codes", return_codes_json(counts)},
                      {"total_payment", exact_amount(counts.total_payment.cents)}};
  std::string text = dump_exact_json(side);
  text.pop_back();  // its line end
  // Indented one level further, as a member of the summary.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    text.insert(at + 1, "  ");
  // The trailing comma obliges the caller to write another member after this one.
  out.append("  \"").append(name).append("\": ").append(text).append(",\n");
}

void append_buckets(std::string& out, const char* name, const CompareTally& tally, CompareKey by) {
  JsonText json(out);
  out.append("  \"").append(name).append("\": [");
  bool first = true;
  for (const KeyedBucket& k : keyed_buckets(tally, by)) {
    out.append(first ? "\n    {" : ",\n    {");
    first = false;
    json.key("key");
    json.text(k.key);
    const CompareBucket& b = k.bucket;
    out.append(", \"current_claims\": ").append(std::to_string(b.current_claims));
    out.append(", \"current_payment\": ").append(cents_text(b.current_cents));
    out.append(", \"proposed_claims\": ").append(std::to_string(b.proposed_claims));
    out.append(", \"proposed_payment\": ").append(cents_text(b.proposed_cents));
    out.append(", \"difference\": ").append(cents_text(b.difference_cents())).append("}");
  }
  // With no bucket the brackets close on the same line, as "[],"; otherwise the closing bracket
  // gets a line of its own.
  out.append(first ? "],\n" : "\n  ],\n");
}

// Begins with a comma, so it can only follow another member of the claim's object.
void append_changed_side(std::string& out, const char* name, const ComparedSide& side) {
  JsonText json(out);
  out.append(", \"").append(name).append("\": {");
  json.key("hha_rtc");
  json.text(compare_key_text(side.rtc.view(), CompareKey::kReturnCode));
  out.append(", ");
  json.key("pricing_status");
  json.text(pricing_status_name(side.status));
  out.append(", \"payment\": ").append(cents_text(side.payment_cents())).append("}");
}

void append_changed(std::string& out, const CompareTally& tally) {
  JsonText json(out);
  out.append("  \"changed_claims\": [");
  bool first = true;
  // The claims come out in the order the tally holds them; nothing is sorted here.
  for (const ComparedEntry& e : tally.changed) {
    out.append(first ? "\n    {" : ",\n    {");
    first = false;
    out.append("\"record\": ").append(std::to_string(e.record)).append(", ");
    json.key("hha_claim_id");
    json.text(compare_key_text(e.claim_id.view(), CompareKey::kClaimId));
    out.append(", ");
    json.key("hha_provider_id");
    json.text(compare_key_text(e.provider.view(), CompareKey::kProvider));
    out.append(", ");
    json.key("hha_cbsa");
    json.text(compare_key_text(e.cbsa.view(), CompareKey::kCbsa));
    append_changed_side(out, "current", e.current);
    append_changed_side(out, "proposed", e.proposed);
    out.append(", \"difference\": ").append(cents_text(e.difference_cents())).append("}");
  }
  out.append(first ? "],\n" : "\n  ],\n");
}

// Bin and count are paired by index, and the shared N makes lists of different lengths fail to
// compile. Empty bins are listed with 0.
template <std::size_t N>
SummaryJson bins_json(const std::array<AmountBin, N>& bins,
                      const std::array<std::size_t, N>& claims) {
  SummaryJson list = SummaryJson::array();
  for (std::size_t i = 0; i < N; ++i)
    list.push_back({{"bin", bin_label(bins[i])}, {"claims", claims[i]}});
  return list;
}

// The figures the report draws beside the buckets, as members of the summary.
SummaryJson shares_json(const CompareTally& tally) {
  // The three figures below the first are counted only for claims priced on the current side, and
  // they may overlap: an outlier can also be a partial episode.
  return {{"paid", tally.current.priced},
          {"low_utilisation", tally.low_utilisation},
          {"outlier", tally.outlier},
          {"partial_episode", tally.partial_episode}};
}

std::string distributions_json(const CompareTally& tally) {
  SummaryJson changes = SummaryJson::array();
  for (const CodeChange& c : return_code_changes(tally))
    changes.push_back({{"from", c.from}, {"to", c.to}, {"claims", c.claims}});
  const SummaryJson figures = {
      {"payment_distribution", bins_json(kPaymentBins, tally.payment_bins)},
      {"shares", shares_json(tally)},
      {"difference_distribution", bins_json(kDifferenceBins, tally.difference_bins)},
      {"return_code_changes", changes}};
  std::string text;
  // Each figure is dumped without indentation, so a whole list takes one line of the summary.
  for (const auto& [key, value] : figures.items())
    text.append("  \"").append(key).append("\": ").append(value.dump()).append(",\n");
  return text;
}

}  // namespace

SummaryJson price_figures_json(const CompareTally& tally) {
  // Reads only the current side's half of each bucket, the proposed half being left out of these
  // figures.
  const auto side = [&](CompareKey by) {
    SummaryJson list = SummaryJson::array();
    for (const KeyedBucket& k : keyed_buckets(tally, by))
      list.push_back({{"key", k.key},
                      {"claims", k.bucket.current_claims},
                      {"payment", exact_amount(k.bucket.current_cents)}});
    return list;
  };
  return {{"by_return_code", side(CompareKey::kReturnCode)},
          {"by_cbsa", side(CompareKey::kCbsa)},
          {"payment_distribution", bins_json(kPaymentBins, tally.payment_bins)},
          {"shares", shares_json(tally)}};
}

// A claim that was not priced, or whose payment field does not hold digits, counts as 0 in the
// sums. The field's digits are read as cents, so 12345 stands for 123.45.
long long ComparedSide::payment_cents() const {
  if (status != PricingStatus::kPriced || !total_payment.numeric()) return 0;
  return total_payment.whole();
}

// A payment that differs under the same return code and status is no change here, so a run may
// show a difference in money and yet list no changed claim.
bool ComparedEntry::changed() const {
  return !(current.rtc.view() == proposed.rtc.view()) || current.status != proposed.status;
}

// Identity comes from the current side's claim. The record number is kept because it is what later
// restores the input order.
ComparedEntry compared_entry(const PricingResult& current, const PricingResult& proposed,
                             std::size_t record) {
  const auto side = [](const PricingResult& priced) {
    const ClaimRecord& claim = *priced.claim;
    const auto& outlier = claim.hha_outputs.hha_outlier_payment;
    // The field is tested for digits before its value is used, so one without a number counts as
    // no outlier.
    return ComparedSide{claim.rtc(), claim.hha_hrg_data[0].hha_hrg_output_code,
                        claim.hha_outputs.hha_total_payment,
                        outlier.numeric() && outlier.whole() > 0, priced.status};
  };
  const ClaimRecord& claim = *current.claim;
  return {record,         claim.hha_claim_id, claim.hha_provider_id,
          claim.hha_cbsa, side(current),      side(proposed)};
}

void CompareBucket::add(const CompareBucket& other) {
  current_claims += other.current_claims;
  proposed_claims += other.proposed_claims;
  current_cents += other.current_cents;
  proposed_cents += other.proposed_cents;
}

void CompareTally::count(const ComparedEntry& e) {
  current.count(e.current.rtc, e.current.status, e.current.total_payment);
  proposed.count(e.proposed.rtc, e.proposed.status, e.proposed.total_payment);
  add_to(by_return_code, packed(e.current.rtc.digits), packed(e.proposed.rtc.digits), e);
  // The area belongs to the claim and not to a pricing, so both sides meet in one bucket; return
  // code and case-mix group may part them.
  add_to(by_cbsa, packed(e.cbsa.chars), packed(e.cbsa.chars), e);
  add_to(by_case_mix_group, packed(e.current.case_mix_group.chars),
         packed(e.proposed.case_mix_group.chars), e);
  add_to(by_provider, packed(e.provider.chars), packed(e.provider.chars), e);
  if (e.changed()) changed.push_back(e);
  // Stands before the return below, so the difference bins take in each claim, with an unpriced
  // side counted as 0.
  ++difference_bins[bin_of(kDifferenceBins, e.difference_cents())];
  // The payment bins and shares describe the current side alone. A claim it could not price is
  // left out of them, even if the proposed side priced it.
  if (e.current.status != PricingStatus::kPriced) return;
  ++payment_bins[bin_of(kPaymentBins, e.current.payment_cents())];
  const std::string_view code = e.current.rtc.view();
  // A comparison adds 0 or 1. Code "11" on a claim with an outlier payment raises partial_episode
  // and outlier by one each and leaves low_utilisation alone.
  low_utilisation += code == "06" || code == "14";
  partial_episode += code == "09" || code == "11" || code == "12" || code == "13";
  outlier += e.current.outlier;
}

void CompareTally::add(const CompareTally& other) {
  current.add(other.current);
  proposed.add(other.proposed);
  add_all(by_return_code, other.by_return_code);
  add_all(by_cbsa, other.by_cbsa);
  add_all(by_case_mix_group, other.by_case_mix_group);
  add_all(by_provider, other.by_provider);
  // Appended behind what is there, so after joining tallies the list may no longer follow the
  // input.
  changed.insert(changed.end(), other.changed.begin(), other.changed.end());
  for (std::size_t i = 0; i < payment_bins.size(); ++i) payment_bins[i] += other.payment_bins[i];
  for (std::size_t i = 0; i < difference_bins.size(); ++i)
    difference_bins[i] += other.difference_bins[i];
  low_utilisation += other.low_utilisation;
  outlier += other.outlier;
  partial_episode += other.partial_episode;
}

std::vector<CodeChange> return_code_changes(const CompareTally& tally) {
  std::map<std::pair<std::string, std::string>, std::size_t> changes;
  for (const ComparedEntry& e : tally.changed) {
    // A claim can be in the changed list for its status alone; it has no change of code to count.
    if (e.current.rtc.view() == e.proposed.rtc.view()) continue;
    ++changes[{compare_key_text(e.current.rtc.view(), CompareKey::kReturnCode),
               compare_key_text(e.proposed.rtc.view(), CompareKey::kReturnCode)}];
  }
  std::vector<CodeChange> list;
  // The map has merged equal pairs and ordered them by the code left and then the code reached, so
  // three claims making the same move give one entry with 3 claims.
  for (const auto& [codes, claims] : changes) list.push_back({codes.first, codes.second, claims});
  return list;
}

void CompareTally::put_changed_in_input_order() {
  std::sort(changed.begin(), changed.end(),
            [](const ComparedEntry& a, const ComparedEntry& b) { return a.record < b.record; });
}

std::vector<KeyedBucket> keyed_buckets(const CompareTally& tally, CompareKey by) {
  std::vector<KeyedBucket> list;
  // Only as many bytes as the field has are turned into text, which drops the zero filling of the
  // packed key.
  for (const auto& [key, bucket] : buckets_of(tally, by))
    list.push_back({compare_key_text(unpacked(key, key_width(by)), by), bucket});
  // Sorting by text makes the order independent of how the buckets are stored and of the byte
  // order in the keys.
  std::sort(list.begin(), list.end(),
            [](const KeyedBucket& a, const KeyedBucket& b) { return a.key < b.key; });
  return list;
}

std::vector<KeyedBucket> largest_changes(const CompareTally& tally, CompareKey by,
                                         std::size_t most) {
  std::vector<KeyedBucket> list = keyed_buckets(tally, by);
  // Buckets whose two sides come to the same total are dropped, so the list can be shorter than
  // asked for, or empty.
  std::erase_if(list, [](const KeyedBucket& k) { return k.bucket.difference_cents() == 0; });
  const auto size = [](const KeyedBucket& k) {
    const long long d = k.bucket.difference_cents();
    // Ranks by size whatever the sign: a fall of 500.00 comes before a rise of 300.00.
    return d < 0 ? -d : d;
  };
  // The stable sort keeps buckets of equal size in the key order they arrive in, so the same
  // counts give the same list.
  std::stable_sort(list.begin(), list.end(),
                   [&](const KeyedBucket& a, const KeyedBucket& b) { return size(a) > size(b); });
  if (list.size() > most) list.resize(most);
  return list;
}

std::string compare_summary_text(const std::string& program, const CompareTally& tally,
                                 double seconds) {
  const auto side = [&](const char* name, const RunCounts& counts) {
    return program + ": " + name + ": " + std::to_string(counts.priced) + " priced, " +
           std::to_string(counts.rejected) + " rejected, " + std::to_string(counts.not_priced) +
           " not priced; total payment " + money_text(counts.total_payment) + "\n";
  };
  std::string text = program + ": " + std::to_string(tally.current.claims) +
                     (tally.current.claims == 1 ? " claim" : " claims") + " read\n";
  text += side("current ", tally.current);
  text += side("proposed", tally.proposed);
  char timing[96];
  std::snprintf(timing, sizeof timing, "; %.2f s, %.0f claims per second\n", seconds,
                per_second(tally.current.claims, seconds));
  text += program + ": difference " + signed_cents_text(difference_of_totals(tally)) + "; " +
          std::to_string(tally.changed.size()) + " claim(s) changed return code or status" + timing;
  const auto areas = largest_changes(tally, CompareKey::kCbsa, 10);
  if (!areas.empty())
    text += program + ": largest changes by area (CBSA: current -> proposed, difference):\n";
  for (const KeyedBucket& k : areas) {
    const CompareBucket& b = k.bucket;
    char line[160];
    // The temporary strings behind c_str() last until the call ends, which is long enough.
    // snprintf cuts a line that would not fit the buffer.
    std::snprintf(line, sizeof line, "  %-5s %14s -> %14s  %15s  (%zu claims)\n", k.key.c_str(),
                  cents_text(b.current_cents).c_str(), cents_text(b.proposed_cents).c_str(),
                  signed_cents_text(b.difference_cents()).c_str(), b.current_claims);
    text += program + ":" + line;
  }
  return text;
}

std::string compare_summary_json(const RunFacts& facts, const CompareTally& tally,
                                 const std::vector<MissingCalculator>& missing, double seconds,
                                 bool complete) {
  // The run's facts first, as the summary of a price run has them.
  std::string out = dump_exact_json(run_facts_json(facts));
  // Reopens the finished object by cutting its closing brace and the blanks before it, so that
  // more members can follow the comma: an end of "1\n}\n" becomes "1,\n". The facts must hold at
  // least one member for that comma to be valid.
  out.resize(out.rfind('}'));
  while (out.back() == '\n' || out.back() == ' ') out.pop_back();
  out.append(",\n");
  // A line of some 150 characters a bucket and a changed claim.
  out.reserve(150 * (tally.by_return_code.size() + tally.by_cbsa.size() +
                     tally.by_case_mix_group.size() + tally.by_provider.size() +
                     tally.changed.size()) +
              4096);
  // From here each member ends in a comma and a newline. The list of calculators closes the object
  // without one and so has to stay last.
  out.append("  \"complete\": ").append(complete ? "true" : "false").append(",\n");
  out.append("  \"claims_read\": ").append(std::to_string(tally.current.claims)).append(",\n");
  append_side(out, "current", tally.current);
  append_side(out, "proposed", tally.proposed);
  out.append("  \"difference\": ").append(cents_text(difference_of_totals(tally))).append(",\n");
  append_buckets(out, "by_return_code", tally, CompareKey::kReturnCode);
  append_buckets(out, "by_cbsa", tally, CompareKey::kCbsa);
  append_buckets(out, "by_case_mix_group", tally, CompareKey::kCaseMixGroup);
  append_buckets(out, "by_provider", tally, CompareKey::kProvider);
  append_changed(out, tally);
  out.append(distributions_json(tally));
  char timing[96];
  std::snprintf(timing, sizeof timing, "  \"seconds\": %.6f,\n  \"claims_per_second\": %.1f,\n",
                seconds, per_second(tally.current.claims, seconds));
  out.append(timing);
  // Bytes that are not valid UTF-8 are replaced instead of making dump throw, so an odd name
  // cannot cost the run its summary.
  out.append("  \"not_priced_calculators\": ")
      .append(SummaryJson(missing_json(missing))
                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
      .append("\n}\n");
  return out;
}

}  // namespace quorvelin
