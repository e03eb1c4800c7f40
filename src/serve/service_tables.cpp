#include "serve/service_tables.hpp"

#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {

PricerPool::Lease::~Lease() {
  if (pool_ == nullptr || pricer_ == nullptr) return;
  std::lock_guard lock(pool_->mutex_);
  pool_->idle_.push_back(std::move(pricer_));
}

PricerPool::Lease PricerPool::lease(const std::shared_ptr<PricerPool>& pool) {
  {
    std::lock_guard lock(pool->mutex_);
    if (!pool->idle_.empty()) {
      std::unique_ptr<Pricer> pricer = std::move(pool->idle_.back());
      pool->idle_.pop_back();
      return Lease(pool, std::move(pricer));
    }
  }
  return Lease(pool, std::make_unique<Pricer>(pool->tables_, pool->modules_));
}

std::shared_ptr<const PricingTables> load_service_tables(std::vector<std::string>& messages) {
  auto tables = make_reference_tables();
  FileErrors errors{};
  const ReferenceLoad load = load_reference_tables(*tables, errors);
  // Errors and warnings alike; only an error keeps the tables from being used.
  for (const LoadMessage& message : load_messages(errors, load))
    messages.push_back(format_load_message(message));
  if (!errors.any()) return make_pricing_tables(std::move(tables));
  messages.push_back(
      std::string("no claims can be priced; set CBSAXFILE, HRGFILE and REVFILE to the reference "
                  "files, or unset them to use ")
          .append(default_data_folder()));
  return nullptr;
}

}  // namespace quorvelin
