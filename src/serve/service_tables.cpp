/*
 * Lends pricers from a pool: a lease takes an idle pricer or makes a new one, and its destructor
 * puts the pricer back under the pool's mutex.
 */
#include "serve/service_tables.hpp"

namespace quorvelin {

PricerPool::Lease::~Lease() {
  // A lease that was moved from holds no pricer and has nothing to return.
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

}  // namespace quorvelin
