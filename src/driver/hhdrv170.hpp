#pragma once
// The pricing driver: claim checks, wage index, case-mix weights, revenue rates, and the call
// of the calculator of the claim's period.

#include <string>
#include <string_view>

#include "calculator/pricing_trace.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

struct LookupIndex;       // optional index of the tables by code, built at load time
class CalculatorModules;  // loaded calculators of earlier periods
class CalculatorRoutes;   // the route table, with the program's calculators and their rules

// What the driver tells its caller beyond the claim record.
struct DriverOutcome {
  // Name of the calculator module the claim was routed to ("HHCAL170", "HHCAL160", ...), also
  // when that module could not be loaded; empty when a check stopped the claim first. The
  // names are the routing table's own, which lasts for the program.
  std::string_view calculator;
  // An older-period calculator that could not be loaded: the claim keeps the state it had
  // before the call and must not be shown as paid.
  bool calculator_missing = false;
  std::string failure;  // what went wrong, naming the module
  // Priced by a calculator of the program, which fills the trace when given one.
  bool in_process = false;
};

struct DriverOptions {
  PricingTrace* trace = nullptr;       // intermediate amounts of the program's calculator
  const LookupIndex* index = nullptr;  // faster lookups with the same results
};

// The eight areas of the driver call, then the run's route table and its older-period modules.
DriverOutcome HHDRV170(HoldMsaRecord& hold_msa, const MsaTable& msa_table,
                       HoldCbsaRecord& hold_cbsa, const CbsaTable& cbsa_table,
                       const HrgTable& hrg_table, const RevTable& rev_table, ClaimRecord& claim,
                       VersionArea& version, const CalculatorRoutes& routes,
                       CalculatorModules& modules, const DriverOptions& options = {});

}  // namespace quorvelin
