// A stand-in for the calculator of 2016 for the pipeline fuzz target. It prices each revenue
// line at its per-visit rate and pays the wage index it received as the total payment. Built
// with QUORVELIN_STAND_IN_KEEPS_CLAIM it works, as the older calculators do, on the claim in its
// own storage, which lasts from call to call: two calls that overlap hand each other's claims
// back.

#include <cstring>

#include "records/claim_record.hpp"
#include "records/older_claim_record.hpp"
#include "records/reference_tables.hpp"

using quorvelin::ClaimOutputs;
using quorvelin::HoldCbsaRecord;
using quorvelin::OlderClaimRecord;
using quorvelin::VersionArea;

namespace {

void price(OlderClaimRecord& claim, VersionArea& version, const HoldCbsaRecord& wage) {
  std::memcpy(version.calculator_version.chars, "C2016.0", 7);
  for (auto& line : claim.wk_revenue_data) line.wk_revenue_cost = line.wk_revenue_doll_rate;
  auto* outputs = reinterpret_cast<ClaimOutputs*>(claim.claim_tail);
  std::memcpy(outputs->hha_total_payment.digits, "000", 3);
  std::memcpy(outputs->hha_total_payment.digits + 3, wage.hold_cbsa_wageind.digits, 6);
}

}  // namespace

extern "C" void HHCAL160(char* claim569, char* version_area, char* wage_record) {
  auto* version = reinterpret_cast<VersionArea*>(version_area);
  const auto* wage = reinterpret_cast<const HoldCbsaRecord*>(wage_record);
#ifdef QUORVELIN_STAND_IN_KEEPS_CLAIM
  static OlderClaimRecord working_claim;
  std::memcpy(&working_claim, claim569, sizeof working_claim);
  price(working_claim, *version, *wage);
  std::memcpy(claim569, &working_claim, sizeof working_claim);
#else
  price(*reinterpret_cast<OlderClaimRecord*>(claim569), *version, *wage);
#endif
}
