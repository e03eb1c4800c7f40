#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

constexpr Decimal kEpisodeDays = Decimal::of(60);

// Day count of an entry; a count that is not three digits is priced as no days, as the days
// total leaves it out.
int entry_days(const CaseMixEntry& entry) {
  return entry.hha_hrg_no_of_days.numeric() ? static_cast<int>(entry.hha_hrg_no_of_days.whole())
                                            : 0;
}

int episode_type_of(EpisodeVariant variant) {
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
  int total = 0;
  for (const CaseMixEntry& entry : claim.hha_hrg_data)
    if (entry.hha_hrg_no_of_days.numeric())
      total += static_cast<int>(entry.hha_hrg_no_of_days.whole());
  return total;
}

void price_episode_entries(PricingCall& call, EpisodeVariant variant) {
  CalculatorWork& wk = call.wk;
  for (int n = 0; n < kCaseMixEntries; ++n) {
    CaseMixEntry& entry = call.claim.hha_hrg_data[n];
    // Entries follow one another; the first blank one ends them.
    if (entry.hha_hrg_input_code.is_blank()) break;

    wk.wk_episode_type = episode_type_of(variant);
    const WorkNumber<4> wk_hrg_days = Decimal::of(entry_days(entry));
    wk.wk_hrg_code = entry.hha_hrg_output_code;
    look_up_supply_amount(call);

    const Decimal weight = entry.hha_hrg_wgts.value();
    WorkNumber<9, 2> wk_pep_weighted_amt;
    switch (variant) {
      case EpisodeVariant::kFullOneEntry:
      case EpisodeVariant::kPartialOneEntry:
        wk.wk_weighted_episode_amt = (weight * wk.wk_episode_rate).round(2);
        break;
      case EpisodeVariant::kSeveralEntries:
        wk.wk_weighted_episode_amt =
            divide_round(wk_hrg_days * weight * wk.wk_episode_rate, kEpisodeDays, 2);
        break;
      case EpisodeVariant::kPartialSeveral: {
        // The partial episode's amount for its own days, then this entry's share of them.
        // The claim edits guarantee the partial-episode days are not zero.
        const WorkNumber<4> wk_pep_days = call.claim.hha_pep_days.value();
        wk_pep_weighted_amt =
            divide_round(wk_pep_days * weight * wk.wk_episode_rate, kEpisodeDays, 2);
        wk.wk_weighted_episode_amt =
            divide_round(wk_pep_weighted_amt.value() * wk_hrg_days, wk_pep_days.value(), 2);
        break;
      }
    }

    WorkNumber<9, 2> wk_entry_pay =
        wage_adjust_into_work(call, wk.wk_weighted_episode_amt) + wk.wk_supply_amt;
    WorkNumber<10, 6> wk_pep_proportion = Decimal::of(1);
    if (variant == EpisodeVariant::kPartialOneEntry) {
      wk_pep_proportion = divide_round(wk_hrg_days.value(), kEpisodeDays, 6);
      wk_entry_pay = (wk_entry_pay.value() * wk_pep_proportion).round(2);
    }
    entry.hha_hrg_pay.store(wk_entry_pay);
    wk.wk_episode_pay_total = wk.wk_episode_pay_total.value() + wk_entry_pay;

    if (call.trace) {
      EntryTrace& t = call.trace->entries[n];
      t.priced = true;
      t.days = entry_days(entry);
      t.weighted_amount = wk.wk_weighted_episode_amt;
      t.pep_weighted_amount = wk_pep_weighted_amt;
      t.labor_amount = wk.wk_labor_amt;
      t.nonlabor_amount = wk.wk_nonlabor_amt;
      t.supply_amount = wk.wk_supply_amt;
      t.proportion = wk_pep_proportion;
      t.payment = wk_entry_pay;
    }
  }
  if (call.trace) call.trace->episode_type = wk.wk_episode_type;
}

}  // namespace quorvelin
