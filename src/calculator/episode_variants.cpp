#include <cstddef>

#include "calculator/amount_fields.hpp"
#include "calculator/episode_rate.hpp"
#include "calculator/pricing_call.hpp"
#include "calculator/supply_amounts.hpp"
#include "records/digit_sums.hpp"

namespace quorvelin {
namespace {

constexpr std::int64_t kEpisodeDays = 60;

// The largest weight six characters read by their low four bits give, times the largest rate,
// in cents: within nine digits.
constexpr std::int64_t kMaxWeightUnits = 15 * 111'111;
static_assert(kMaxWeightUnits * episode_rate_detail::kEpisodeRateBound / 10'000 < 1'000'000'000);

// Days of an entry: a count that is not three digits is priced as no days, as the days total
// leaves it out. The characters are read once, for the test and the value.
int entry_days(const CaseMixEntry& entry) {
  // The three characters as the last bytes of a word whose first five bytes are '0'.
  constexpr std::uint64_t kLeadingZeroDigits = 0x0000003030303030ull;
  const std::uint64_t word =
      field_digits::chars_word<3>(entry.hha_hrg_no_of_days.digits) | kLeadingZeroDigits;
  if (!field_digits::all_digits(word)) return 0;
  return static_cast<int>(field_digits::eight_digit_value(word));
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

// a / b rounded half away from zero as the exact division rounds: the quotient truncated one
// decimal beyond the answer's, then that decimal rounded. `scaled_dividend` already carries
// that extra decimal; both are at least zero here.
std::int64_t divide_round_units(std::int64_t scaled_dividend, std::int64_t divisor) {
  return (scaled_dividend / divisor + 5) / 10;
}

// The three day characters of an entry, first in the lowest byte, and a '0' above them.
std::uint64_t day_chars(const CaseMixEntry& entry) {
  static_assert(offsetof(CaseMixEntry, hha_hrg_no_of_days) + 4 <= sizeof(CaseMixEntry));
  const std::uint32_t chars = field_digits::load_in_reading_order<std::uint32_t>(
      reinterpret_cast<const char*>(&entry) + offsetof(CaseMixEntry, hha_hrg_no_of_days));
  return (chars & 0xFFFFFFu) | 0x30000000u;
}

}  // namespace

int case_mix_days_total(const ClaimRecord& claim) {
  // Two entries' day characters in one word, tested for digits together; the digits are
  // summed place by place (six entries of digits at most nine stay below 55 in a byte, so no
  // byte carries into the next).
  const CaseMixEntry* entries = claim.hha_hrg_data;
  std::uint64_t sums = 0;
  digit_sums::DigitTest test;
#pragma GCC unroll 3
  for (int n = 0; n < kCaseMixEntries; n += 2) {
    const std::uint64_t pair = day_chars(entries[n]) | day_chars(entries[n + 1]) << 32;
    test.add(pair);
    sums += pair & 0x000F0F0F000F0F0Full;
  }
  if (!test.all_digits()) {
    // Some count is not digits and is no days: the entries one at a time.
    sums = 0;
    for (int n = 0; n < kCaseMixEntries; ++n)
      sums += static_cast<std::uint64_t>(entry_days(entries[n]));
    return static_cast<int>(sums);
  }
  return digit_sums::three_place_value(sums + (sums >> 32));
}

namespace {

// Every amount here is worked in 64 bits: a weight has six digits with four decimals, a rate
// seven with two, days at most four digits, so the widest product (days x weight x rate, six
// decimals) is below 10^17; the wage adjustment keeps its own exact path. Each variant is its
// own loop, so an entry's pricing tests nothing about the variant.
// Each variant is a function of its own, so each saves only the registers it uses.
template <EpisodeVariant Variant>
[[gnu::noinline]] void price_entries(PricingCall& call) {
  CalculatorWork& wk = call.wk;
  const std::int64_t rate = wk.wk_episode_rate.units();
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
    const std::int64_t wk_hrg_days = days_priced ? entry_days(entry) : 0;
    // The priced code goes to the lookup straight from the entry: no later step reads it.
    look_up_supply_amount(call, entry.hha_hrg_output_code);

    // Weight x rate, six decimals.
    const std::int64_t weighted = amount_of(entry.hha_hrg_wgts).units * rate;
    WorkAmount<9> wk_weighted_episode_amt;
    WorkAmount<9> wk_pep_weighted_amt;
    if constexpr (Variant == EpisodeVariant::kFullOneEntry ||
                  Variant == EpisodeVariant::kPartialOneEntry) {
      // A weight read from six characters of at most 15 each is at most 1,666,665 units and a
      // rate below 310,000: the product is not negative and below 5.2 x 10^11, in cents below
      // 5.2 x 10^7, so it fits nine digits and rounds without a sign.
      wk_weighted_episode_amt = WorkAmount<9>::fitting(
          {static_cast<std::int64_t>((static_cast<std::uint64_t>(weighted) + 5'000) / 10'000)});
    } else if constexpr (Variant == EpisodeVariant::kSeveralEntries) {
      // Six decimals over 60 of none to two decimals and one more: divided by 60 x 10^3.
      wk_weighted_episode_amt =
          FixedAmount<2>{divide_round_units(wk_hrg_days * weighted, kEpisodeDays * 1000)};
    } else {
      // The partial episode's amount for its own days, then this entry's share of them.
      // The claim edits guarantee the partial-episode days are digits and not zero.
      const std::int64_t wk_pep_days = call.claim.hha_pep_days.whole();
      wk_pep_weighted_amt =
          FixedAmount<2>{divide_round_units(wk_pep_days * weighted, kEpisodeDays * 1000)};
      // Two decimals over days of none, to two decimals and one more: times ten.
      wk_weighted_episode_amt = FixedAmount<2>{
          divide_round_units(wk_pep_weighted_amt.units() * wk_hrg_days * 10, wk_pep_days)};
    }

    // Three nine-digit amounts.
    const WorkWageAmounts adjusted = wage_adjust_work(call, wk_weighted_episode_amt.amount());
    WorkAmount<9> wk_entry_pay = FixedAmount<2>{adjusted.total().units + wk.wk_supply_amt.units()};
    // Six decimals, ten digits: days over 60 is below 17.
    WorkAmount<10, 6> wk_pep_proportion = FixedAmount<6>{1'000'000};
    if constexpr (Variant == EpisodeVariant::kPartialOneEntry) {
      wk_pep_proportion =
          FixedAmount<6>{divide_round_units(wk_hrg_days * 10'000'000, kEpisodeDays)};
      // Nine digits times a proportion below 17, eight decimals.
      wk_entry_pay = round_to<2>(FixedAmount<8>{wk_entry_pay.units() * wk_pep_proportion.units()});
    }
    store_amount(entry.hha_hrg_pay, wk_entry_pay.amount());
    if constexpr (kEntries == 1)
      wk.wk_episode_pay_total = wk_entry_pay;  // the total was zero
    else
      wk.wk_episode_pay_total =
          FixedAmount<2>{wk.wk_episode_pay_total.units() + wk_entry_pay.units()};
    // The first entry's payment is the whole total so far, and its field holds it exactly
    // when it is not negative (it is the sum of amounts that never are).
    call.pay_total_chars = n == 0 && wk_entry_pay.units() >= 0 ? &entry.hha_hrg_pay : nullptr;

    if (call.trace) {
      EntryTrace& t = call.trace->entries[n];
      t.priced = true;
      t.days = static_cast<int>(wk_hrg_days);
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
