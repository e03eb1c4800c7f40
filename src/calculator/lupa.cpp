#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

// Lines (0-based) of the three disciplines that can carry the first-episode add-on.
constexpr int kPhysicalTherapy = 0;
constexpr int kSpeechPathology = 2;
constexpr int kSkilledNursing = 3;

// The discipline whose first visit came earliest; on a shared earliest date skilled nursing
// wins, then physical therapy.
int choose_add_on_line(long long e1, long long e3, long long e4) {
  if (e1 < e3 && e1 < e4) return kPhysicalTherapy;
  if (e3 < e1 && e3 < e4) return kSpeechPathology;
  if (e4 < e1 && e4 < e3) return kSkilledNursing;
  if (e1 == e3 && e3 == e4) return kSkilledNursing;
  if (e1 == e4) return kSkilledNursing;
  if (e3 == e4) return kSkilledNursing;
  return kPhysicalTherapy;  // e1 == e3, both earlier than e4
}

AddOnFactor add_on_factor(int line, const PeriodRates& rates) {
  if (line == kPhysicalTherapy) return rates.add_on_factor_pt;
  return line == kSpeechPathology ? rates.add_on_factor_slp : rates.add_on_factor_sn;
}

void clear_add_on_amounts(ClaimRecord& claim) {
  for (RevenueLine& line : claim.hha_revenue_data) line.hha_revenue_add_on_visit_amt.zero();
}

// The add-on goes only to the first episode of an admission, for an early or late episode
// group, when no other source already pays it and the claim has visits.
bool add_on_withheld(const PricingCall& call) {
  const ClaimRecord& claim = call.claim;
  const char group = call.wk.wk_hrg_code.chars[0];
  return !(claim.hha_admit_date == claim.hha_serv_from_date) || (group != '1' && group != '2') ||
         claim.hha_add_on_source_code.equals("B") || claim.hha_add_on_source_code.equals("C") ||
         claim.hha_episode_timing.equals("2") || call.counts.total_visits == 0;
}

}  // namespace

void price_low_utilisation(PricingCall& call) {
  ClaimRecord& claim = call.claim;
  const long long missing_date = call.rules.missing_date.value;
  const long long no_add_on_date = call.rules.no_add_on_date;
  RevenueLine* lines = claim.hha_revenue_data;
  Unsigned<8>* dates[3] = {&lines[kPhysicalTherapy].hha_revenue_earliest_date,
                           &lines[kSpeechPathology].hha_revenue_earliest_date,
                           &lines[kSkilledNursing].hha_revenue_earliest_date};
  // A zero or blank date must not look like the earliest one.
  long long earliest[3];
  for (int d = 0; d < 3; ++d) {
    earliest[d] = dates[d]->whole();
    if (earliest[d] == 0) {
      *dates[d] = call.rules.missing_date.digits;
      earliest[d] = missing_date;
    }
  }
  const long long e1 = earliest[0];
  const long long e3 = earliest[1];
  const long long e4 = earliest[2];

  // The add-on before its wage adjustment, which decides the return code. Held at its full
  // value and from zero, so the code follows the amount this claim was given whatever the
  // record carried in. Entry has zeroed every line's add-on amount already.
  Unsigned64<9> add_on_payment;
  int line = -1;
  const bool none_wanted = (e1 == no_add_on_date && e3 == no_add_on_date && e4 == no_add_on_date) ||
                           (e1 == missing_date && e3 == missing_date && e4 == missing_date);
  if (!none_wanted) {
    line = choose_add_on_line(e1, e3, e4);
    add_on_payment = store_amount(lines[line].hha_revenue_add_on_visit_amt,
                                  round_to<2>(amount_of(lines[line].hha_revenue_doll_rate) *
                                              add_on_factor(line, call.rules.rates)));
    if (call.trace) call.trace->lupa.add_on_unadjusted = add_on_payment.decimal();
  }
  const bool withheld = line >= 0 && add_on_withheld(call);
  if (withheld) {
    add_on_payment = {};
    clear_add_on_amounts(claim);
  }
  if (call.trace) {
    call.trace->lupa.add_on_line = line + 1;
    call.trace->lupa.add_on_withheld = withheld;
  }

  // Every amount the total adds up is one the visit amounts stored: the add-on amounts of the
  // other lines are still the zeros of entry.
  const auto total = price_lupa_visit_amounts(call);
  claim.set_rtc(add_on_payment.units > 0 ? "14" : "06");

  for (int d = 0; d < 3; ++d)
    if (earliest[d] == missing_date) dates[d]->zero();

  store_amount(claim.hha_outputs.hha_total_payment, total);
  if (call.trace && line >= 0)
    call.trace->lupa.add_on_adjusted = lines[line].hha_revenue_add_on_visit_amt.value();
}

}  // namespace quorvelin
