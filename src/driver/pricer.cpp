/*
 * Prices one claim at a time by resetting the work areas, running the driver over the shared
 * tables and wrapping its outcome in a result. The tables, index and routes sit behind a shared
 * pointer to const, so a pricer keeps them alive while it uses them.
 */
#include "driver/pricer.hpp"

#include <cstring>
#include <utility>

namespace quorvelin {

// Members are initialised in declaration order: index reads tables and routes reads rates, so
// those two must stay declared first. By then `loaded` has been moved from and is null.
PricingTables::PricingTables(std::unique_ptr<const ReferenceTables> loaded,
                             std::vector<TableSource> from, const PeriodRates& period_rates)
    : tables(std::move(loaded)),
      rates(period_rates),
      index(build_lookup_index(tables->cbsa, tables->msa, tables->hrg, tables->rev)),
      routes(rates),
      sources(std::move(from)) {}

std::shared_ptr<const PricingTables> make_pricing_tables(
    std::unique_ptr<const ReferenceTables> tables, std::vector<TableSource> sources,
    const PeriodRates& rates) {
  return std::make_shared<const PricingTables>(std::move(tables), std::move(sources), rates);
}

Pricer::Pricer(std::shared_ptr<const PricingTables> tables, CalculatorModules& modules)
    : tables_(std::move(tables)), modules_(modules) {
  reset_work_areas();
}

void Pricer::reset_work_areas() {
  reset_hold_records(hold_msa_, hold_cbsa_);
  std::memset(&version_, 0, sizeof(version_));
}

PricingResult Pricer::price(ClaimRecord& claim, PricingTrace* trace) {
  reset_work_areas();
  problems_.clear();
  DriverOptions options;
  options.index = &tables_->index;
  if (trace != nullptr) {
    *trace = PricingTrace{};
    options.trace = trace;
  }
  const ReferenceTables& t = *tables_->tables;
  // The outcome is kept in a member because the result's text views point into it.
  outcome_ = HHDRV170(hold_msa_, t.msa, hold_cbsa_, t.cbsa, t.hrg, t.rev, claim, version_,
                      tables_->routes, modules_, options);
  return pricing_result_of(claim, hold_cbsa_, trace, outcome_, not_priced_text_, problems_);
}

}  // namespace quorvelin
