#include "driver/hhdrv170.hpp"

#include <cstdint>
#include <cstring>

#include "driver/calculator_modules.hpp"
#include "driver/calculator_routing.hpp"
#include "driver/case_mix_weight_lookup.hpp"
#include "driver/claim_checks.hpp"
#include "driver/lookup_index.hpp"
#include "driver/older_claim_layout.hpp"
#include "driver/revenue_rate_lookup.hpp"
#include "driver/wage_index_lookup.hpp"
#include "records/dates.hpp"

namespace quorvelin {
namespace {

// A through date as it may be shown in a message: bytes that are not printable become '?'.
std::string printable(const Text<8>& date) {
  std::string text = date.str();
  for (char& c : text)
    if (c < ' ' || c > '~') c = '?';
  return text;
}

// Claims through dates before this one are of the older MSA areas.
constexpr DateLiteral kFirstCbsaDate("20060101");

// An older calculator takes the claim in its own layout. When the module cannot be called the
// claim stays as it was, so it never looks like a payment.
DriverOutcome call_by_name(const CalculatorRoute& route, ClaimRecord& claim, VersionArea& version,
                           HoldCbsaRecord& hold_cbsa, HoldMsaRecord& hold_msa,
                           CalculatorModules& modules) {
  DriverOutcome outcome{route.module, false, {}};
  OlderClaimRecord older = build_older_claim_record(claim);
  char* wage_record = route.wage_record == WageRecord::kHoldCbsa
                          ? reinterpret_cast<char*>(&hold_cbsa)
                          : reinterpret_cast<char*>(&hold_msa);
  if (auto failure = modules.call(route.module, older, version, wage_record)) {
    outcome.calculator_missing = true;
    outcome.failure = "calculator " + std::string(route.module) + " for through date " +
                      printable(claim.hha_serv_thru_date) + " could not be called: " + *failure;
    return outcome;
  }
  copy_back_older_claim_record(older, claim);
  return outcome;
}

}  // namespace

DriverOutcome HHDRV170(HoldMsaRecord& hold_msa, const MsaTable& msa_table,
                       HoldCbsaRecord& hold_cbsa, const CbsaTable& cbsa_table,
                       const HrgTable& hrg_table, const RevTable& rev_table, ClaimRecord& claim,
                       VersionArea& version, const CalculatorRoutes& routes,
                       CalculatorModules& modules, const DriverOptions& options) {
  version.driver_version.assign("D2017.0");
  claim.hha_outputs.reset();
  hold_cbsa.reset();
  // Every per-unit rate zero: the area holds nothing but those digits.
  RevDollRateUnits units;
  std::memset(&units, '0', sizeof(units));

  // The claim's facts, worked out once: its bill type, dates and area do not change while it is
  // driven, and the checks add its cleaned visits.
  ClaimFacts facts = claim_facts(claim);
  if (!check_claim(claim, facts)) return {};

  // The index, when given, belongs to these tables.
  const LookupIndex* index = options.index;
  if (facts.through_date < kFirstCbsaDate.key)
    lookup_msa_wage_index(claim, msa_table, hold_msa, facts, index ? &index->msa : nullptr);
  else
    lookup_cbsa_wage_index(claim, cbsa_table, hold_cbsa, facts, index ? &index->cbsa : nullptr);
  if (claim.rtc_is("00"))
    lookup_case_mix_weights(claim, hrg_table, facts, index ? &index->hrg : nullptr);
  if (claim.rtc_is("00") && facts.kind == BillKind::kFinalClaim)
    lookup_revenue_rates(claim, rev_table, units, facts, index ? &index->rev : nullptr);
  if (!claim.rtc_is("00")) return {};

  const CalculatorRoute* route = routes.route_for(facts.through_date);
  if (route == nullptr) {
    claim.set_rtc("40");
    return {};
  }
  if (const PeriodCalculator* calculator = route->calculator) {
    calculator->price(claim, version, hold_cbsa, units, calculator->rules, facts, options.trace);
    return {route->module, false, {}, true};
  }
  return call_by_name(*route, claim, version, hold_cbsa, hold_msa, modules);
}

}  // namespace quorvelin
