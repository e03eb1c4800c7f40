#include <optional>

#include "calculator/pricing_call.hpp"
#include "calculator/supply_amounts.hpp"
#include "records/case_mix_entries.hpp"
#include "records/digit_sums.hpp"

namespace quorvelin {
namespace {

// Days of an entry as it is priced: a count that is not three digits is no days.
Amount<0, 0, 999> entry_days(const CaseMixEntry& entry) {
  return Amount<0, 0, 999>(digit_sums::three_digit_value_or_zero(entry.hha_hrg_no_of_days));
}

constexpr int episode_type_of(EpisodeVariant variant) {
  switch (variant) {
    case EpisodeVariant::kFullOneEntry:
      return 0;
    case EpisodeVariant::kSeveralEntries:
      return 1;
    case EpisodeVariant::kPartialOneEntry:
      return 2;
    case EpisodeVariant::kPartialSeveral:
      return 3;
  }
  return 0;
}

}  // namespace

int case_mix_days_total(const ClaimRecord& claim) {
  const CaseMixEntry* entries = claim.hha_hrg_data;
  if (const std::optional<int> total = digit_day_total(claim.hha_hrg_data)) return *total;
  // Some count is not digits and is no days: the entries one at a time.
  int total = 0;
  for (int n = 0; n < kCaseMixEntries; ++n) total += static_cast<int>(entry_days(entries[n]).units);
  return total;
}

namespace {

// Each variant is its own loop, so an entry's pricing tests nothing about the variant.
template <EpisodeVariant Variant>
void price_entries(PricingCall& call) {
  CalculatorWork& wk = call.wk;
  const EpisodeDays episode_days = call.rules.episode_days;
  // Full episodes of one entry are not prorated: their days are only shown.
  const bool days_priced = Variant != EpisodeVariant::kFullOneEntry || call.trace;
  // An episode of one entry was told by its second entry being blank, where the entries end.
  constexpr int kEntries =
      Variant == EpisodeVariant::kFullOneEntry || Variant == EpisodeVariant::kPartialOneEntry
          ? 1
          : kCaseMixEntries;
  for (int n = 0; n < kEntries; ++n) {
    CaseMixEntry& entry = call.claim.hha_hrg_data[n];
    // Entries follow one another; the first blank one ends them.
    if (entry.hha_hrg_input_code.is_blank()) break;

    wk.wk_episode_type = episode_type_of(Variant);
    const Amount<0, 0, 999> wk_hrg_days = days_priced ? entry_days(entry) : Amount<0, 0, 999>();
    // The priced code goes to the lookup straight from the entry: no later step reads it.
    look_up_supply_amount(call, entry.hha_hrg_output_code);

    const auto weighted = amount_of(entry.hha_hrg_wgts) * wk.wk_episode_rate;
    Unsigned64<9> wk_pep_weighted_amt;
    const auto wk_weighted_episode_amt = [&] {
      if constexpr (Variant == EpisodeVariant::kFullOneEntry ||
                    Variant == EpisodeVariant::kPartialOneEntry) {
        return keep_digits<9>(round_to<2>(weighted));
      } else if constexpr (Variant == EpisodeVariant::kSeveralEntries) {
        return keep_digits<9>(divide_round<2>(wk_hrg_days * weighted, episode_days));
      } else {
        // The partial episode's amount for its own days, then this entry's share of them. The
        // claim edits passed only partial-episode days of digits and not zero.
        const auto wk_pep_days = known_within<1, 999>(amount_of(call.claim.hha_pep_days));
        wk_pep_weighted_amt = keep_digits<9>(divide_round<2>(wk_pep_days * weighted, episode_days));
        return keep_digits<9>(divide_round<2>(wk_pep_weighted_amt * wk_hrg_days, wk_pep_days));
      }
    }();

    const WorkWageAmounts adjusted = wage_adjust_work(call, wk_weighted_episode_amt);
    Unsigned64<9> wk_entry_pay = keep_digits<9>(adjusted.total() + wk.wk_supply_amt);
    // The share of the episode's days an entry's days are, within its ten digits.
    using PepProportion = decltype(keep_digits<10>(divide_round<6>(wk_hrg_days, episode_days)));
    PepProportion wk_pep_proportion = exactly<figure("1.000000")>();
    if constexpr (Variant == EpisodeVariant::kPartialOneEntry) {
      wk_pep_proportion = keep_digits<10>(divide_round<6>(wk_hrg_days, episode_days));
      wk_entry_pay = keep_digits<9>(round_to<2>(wk_entry_pay * wk_pep_proportion));
    }
    store_amount(entry.hha_hrg_pay, wk_entry_pay);
    // The first entry's payment is the whole total so far, and its field spells it.
    if (n == 0)
      wk.wk_episode_pay_total = {wk_entry_pay, &entry.hha_hrg_pay};
    else
      wk.wk_episode_pay_total = {keep_digits<9>(wk.wk_episode_pay_total.value + wk_entry_pay)};

    if (call.trace) {
      EntryTrace& t = call.trace->entries[n];
      t.priced = true;
      t.days = static_cast<int>(wk_hrg_days.units);
      t.weighted_amount = wk_weighted_episode_amt.decimal();
      t.pep_weighted_amount = wk_pep_weighted_amt.decimal();
      t.labor_amount = adjusted.wk_labor_amt.decimal();
      t.nonlabor_amount = adjusted.wk_nonlabor_amt.decimal();
      t.supply_amount = wk.wk_supply_amt.decimal();
      t.proportion = wk_pep_proportion.decimal();
      t.payment = wk_entry_pay.decimal();
    }
  }
  if (call.trace) call.trace->episode_type = wk.wk_episode_type;
}

}  // namespace

void price_episode_entries(PricingCall& call, EpisodeVariant variant) {
  switch (variant) {
    case EpisodeVariant::kFullOneEntry:
      return price_entries<EpisodeVariant::kFullOneEntry>(call);
    case EpisodeVariant::kPartialOneEntry:
      return price_entries<EpisodeVariant::kPartialOneEntry>(call);
    case EpisodeVariant::kSeveralEntries:
      return price_entries<EpisodeVariant::kSeveralEntries>(call);
    case EpisodeVariant::kPartialSeveral:
      return price_entries<EpisodeVariant::kPartialSeveral>(call);
  }
}

}  // namespace quorvelin
