// A stand-in for the calculator of 2016 for the pipeline fuzz target. It prices each revenue
// line at its per-visit rate and pays the wage index it received as the total payment. Built
// with QUORVELIN_STAND_IN_KEEPS_CLAIM it works, as the older calculators do, on the claim in its
// own storage, which lasts from call to call, and takes a while over it: a call that begins
// while another is under way stops the process, since the two would hand each other's claims
// back.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

#ifdef QUORVELIN_STAND_IN_KEEPS_CLAIM
OlderClaimRecord working_claim;
std::atomic<int> calls_under_way{0};

// As long as a slower calculator would take, so that a second call has the time to overlap.
void take_a_while() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  while (std::chrono::steady_clock::now() < until) {
  }
}
#endif

}  // namespace

extern "C" void HHCAL160(char* claim569, char* version_area, char* wage_record) {
  auto* version = reinterpret_cast<VersionArea*>(version_area);
  const auto* wage = reinterpret_cast<const HoldCbsaRecord*>(wage_record);
#ifdef QUORVELIN_STAND_IN_KEEPS_CLAIM
  if (calls_under_way.fetch_add(1) != 0) {
    std::fprintf(stderr, "HHCAL160 was called while another call was under way\n");
    std::abort();
  }
  std::memcpy(&working_claim, claim569, sizeof working_claim);
  price(working_claim, *version, *wage);
  take_a_while();
  std::memcpy(claim569, &working_claim, sizeof working_claim);
  calls_under_way.fetch_sub(1);
#else
  price(*reinterpret_cast<OlderClaimRecord*>(claim569), *version, *wage);
#endif
}
