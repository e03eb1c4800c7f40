/*
 * Words a bin's inclusive cent bounds as text; an open low bin names the first amount past it:
 * -100001 gives "less than -1000.00".
 */
#include "batch/amount_bins.hpp"

#include "batch/run_summary.hpp"

namespace quorvelin {

std::string bin_label(const AmountBin& bin) {
  if (bin.low == -kNoLimit) return "less than " + cents_text(bin.high + 1);
  if (bin.high == kNoLimit) return cents_text(bin.low) + " and more";
  if (bin.low == bin.high) return cents_text(bin.low);
  return cents_text(bin.low) + " to " + cents_text(bin.high);
}

}  // namespace quorvelin
