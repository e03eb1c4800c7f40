// A stand-in for the calculator of 2016 that shows what it was handed: it prices each revenue
// line at its per-visit rate, pays the wage index it received as the total payment, and writes
// its version text. A claim whose provider id begins "RC" gets the id's next two characters as
// its return code, as a calculator of an earlier period may set a code of its own.

#include <cstddef>
#include <cstring>

#include "records/claim_record.hpp"
#include "records/older_claim_record.hpp"
#include "records/reference_tables.hpp"

using quorvelin::ClaimOutputs;
using quorvelin::HoldCbsaRecord;
using quorvelin::OlderClaimRecord;
using quorvelin::VersionArea;

extern "C" void HHCAL160(char* claim569, char* version_area, char* wage_record) {
  auto* claim = reinterpret_cast<OlderClaimRecord*>(claim569);
  auto* version = reinterpret_cast<VersionArea*>(version_area);
  auto* wage = reinterpret_cast<HoldCbsaRecord*>(wage_record);
  std::memcpy(version->calculator_version.chars, "C2016.0", 7);
  for (auto& line : claim->wk_revenue_data) line.wk_revenue_cost = line.wk_revenue_doll_rate;
  auto* outputs = reinterpret_cast<ClaimOutputs*>(claim->claim_tail);
  std::memcpy(outputs->hha_total_payment.digits, "000", 3);
  std::memcpy(outputs->hha_total_payment.digits + 3, wage->hold_cbsa_wageind.digits, 6);
  const char* provider_id = claim->claim_head + offsetof(quorvelin::ClaimRecord, hha_provider_id);
  if (std::memcmp(provider_id, "RC", 2) == 0)
    std::memcpy(outputs->hha_rtc.digits, provider_id + 2, 2);
}
