#include "driver/pricer.hpp"

#include <cstring>
#include <utility>

#include "manager/reference_index.hpp"

namespace quorvelin {

std::shared_ptr<const PricingTables> make_pricing_tables(
    std::unique_ptr<const ReferenceTables> tables) {
  auto made = std::make_shared<PricingTables>();
  made->index = build_lookup_index(*tables);
  made->tables = std::move(tables);
  return made;
}

Pricer::Pricer(std::shared_ptr<const PricingTables> tables, CalculatorModules* modules)
    : tables_(std::move(tables)), modules_(modules) {
  reset_work_areas();
}

void Pricer::reset_work_areas() {
  std::memset(&hold_msa_, 0, sizeof(hold_msa_));
  hold_msa_.hold_msa.blank();
  hold_msa_.hold_msa_effdate.blank();
  hold_msa_.hold_msa_wageind.zero();
  std::memset(&hold_cbsa_, 0, sizeof(hold_cbsa_));
  hold_cbsa_.hold_cbsa.blank();
  hold_cbsa_.hold_cbsa_effdate.blank();
  hold_cbsa_.hold_cbsa_wageind.zero();
  std::memset(&version_, 0, sizeof(version_));
}

DriverOutcome Pricer::price(ClaimRecord& claim, PricingTrace* trace) {
  reset_work_areas();
  DriverOptions options;
  options.index = &tables_->index;
  options.modules = modules_;
  if (trace != nullptr) {
    *trace = PricingTrace{};
    options.trace = trace;
  }
  const ReferenceTables& t = *tables_->tables;
  return HHDRV170(hold_msa_, t.msa, hold_cbsa_, t.cbsa, t.hrg, t.rev, claim, version_, options);
}

}  // namespace quorvelin
