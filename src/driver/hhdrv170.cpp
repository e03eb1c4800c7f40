#include "driver/hhdrv170.hpp"

#include "calculator/hhcal170.hpp"

namespace quorvelin {

// Placeholder spine until the driver is built: version text, reset, calculator of 2017.
DriverOutcome HHDRV170(HoldMsaRecord&, const MsaTable&, HoldCbsaRecord& hold_cbsa, const CbsaTable&,
                       const HrgTable&, const RevTable&, ClaimRecord& claim, VersionArea& version,
                       const DriverOptions& options) {
  version.driver_version.assign("D2017.0");
  claim.hha_outputs.reset();
  RevDollRateUnits units;
  for (auto& u : units.wk_rev_doll_rate_units) u.zero();
  HHCAL170(claim, version, hold_cbsa, units, options.trace);
  return {"HHCAL170", false, {}};
}

}  // namespace quorvelin
