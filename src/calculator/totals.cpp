#include "calculator/amount_fields.hpp"
#include "calculator/pricing_call.hpp"

namespace quorvelin {
namespace {

// Return code by episode type: full one entry, several entries, partial one entry, partial
// several entries, outlier withdrawn by the agency limit.
constexpr const char* kNoOutlierCodes[] = {"00", "07", "09", "12", "00"};
constexpr const char* kOutlierCodes[] = {"01", "08", "11", "13", "02"};

}  // namespace

void post_case_mix_totals(PricingCall& call, bool outlier_branch) {
  ClaimOutputs& out = call.claim.hha_outputs;
  const CalculatorWork& wk = call.wk;
  const int type = wk.wk_episode_type >= 0 && wk.wk_episode_type <= 4 ? wk.wk_episode_type : 0;
  if (outlier_branch) {
    store_amount(out.hha_outlier_payment, wk.wk_outlier_amt.amount());
    // Two nine-digit amounts.
    store_amount(out.hha_total_payment,
                 FixedAmount<2>{wk.wk_outlier_amt.units() + wk.wk_episode_pay_total.units()});
    call.claim.set_rtc(kOutlierCodes[type]);
  } else {
    if (call.pay_total_chars)
      copy_chars(out.hha_total_payment, *call.pay_total_chars);
    else
      store_amount(out.hha_total_payment, wk.wk_episode_pay_total.amount());
    call.claim.set_rtc(kNoOutlierCodes[type]);
  }
  if (call.trace) call.trace->episode_type = wk.wk_episode_type;
}

}  // namespace quorvelin
