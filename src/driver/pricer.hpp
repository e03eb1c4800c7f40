#pragma once
// One front end's pricer: the reference tables and rates of the run with their lookup index and
// route table, the older-period calculators, and the work areas of one claim at a time. Every claim
// starts from the same work areas, so what it is priced to does not depend on the claims priced
// before it.

#include <memory>
#include <string>
#include <vector>

#include "calculator/pricing_trace.hpp"
#include "calculator/rules_2017.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/calculator_routing.hpp"
#include "driver/hhdrv170.hpp"
#include "driver/lookup_index.hpp"
#include "driver/pricing_result.hpp"
#include "records/reference_tables.hpp"
#include "records/table_source.hpp"

namespace quorvelin {

// Loaded tables and rates, with the index and the route table built from them, read-only from
// then on and shared by every pricer of the run; a reload makes new ones.
struct PricingTables {
  // The index is built in place: it is copied rather than moved, and a copy of full tables'
  // index costs the start-up time of a run.
  explicit PricingTables(std::unique_ptr<const ReferenceTables> loaded,
                         std::vector<TableSource> from = {}, const PeriodRates& rates = kRates2017);

  std::unique_ptr<const ReferenceTables> tables;
  PeriodRates rates;  // of the 2017 period
  LookupIndex index;
  CalculatorRoutes routes;
  std::vector<TableSource> sources;  // the files the tables were read from, in table order
};

std::shared_ptr<const PricingTables> make_pricing_tables(
    std::unique_ptr<const ReferenceTables> tables, std::vector<TableSource> sources = {},
    const PeriodRates& rates = kRates2017);

// Not for two threads at once: each thread prices with a pricer of its own (they may share the
// tables and the modules).
class Pricer {
 public:
  // `modules` are the run's older-period calculators.
  Pricer(std::shared_ptr<const PricingTables> tables, CalculatorModules& modules);

  // Resets the work areas (and `trace`, when given), then calls the driver on `claim` with the
  // tables' index. With a trace or without, the claim takes the same path. The result refers
  // to `claim`, `trace` and this pricer's areas, and lasts until the next call.
  PricingResult price(ClaimRecord& claim, PricingTrace* trace = nullptr);

  // The wage index row the last claim was priced with.
  const HoldCbsaRecord& hold_cbsa() const { return hold_cbsa_; }
  const PricingTables& tables() const { return *tables_; }
  // The driver's own account of the last claim.
  const DriverOutcome& outcome() const { return outcome_; }

 private:
  void reset_work_areas();

  std::shared_ptr<const PricingTables> tables_;
  CalculatorModules& modules_;
  HoldMsaRecord hold_msa_;
  HoldCbsaRecord hold_cbsa_;
  VersionArea version_;
  DriverOutcome outcome_;
  std::string not_priced_text_;  // the message of a claim whose calculator could not be called
  FieldProblems problems_;
};

}  // namespace quorvelin
