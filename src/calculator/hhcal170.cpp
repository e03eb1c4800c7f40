#include "calculator/hhcal170.hpp"

namespace quorvelin {

// Placeholder until the calculator is built.
void HHCAL170(ClaimRecord& claim, VersionArea& version, const HoldCbsaRecord&,
              const RevDollRateUnits&, PricingTrace*) {
  version.calculator_version.assign("C2017.0");
  claim.hha_outputs.reset();
}

}  // namespace quorvelin
