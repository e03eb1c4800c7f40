#pragma once
// The reference tables the service prices with, loaded with the usual settings, and the
// pricers that price with them. A reload makes a new set and swaps it in; requests that hold
// the old set finish on it.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver/calculator_modules.hpp"
#include "driver/pricer.hpp"
#include "tables/file_digest.hpp"

namespace quorvelin {

// One loaded set of tables and the pricers made for it, one per request being priced.
class PricerPool {
 public:
  // `not_ready` says which tables failed or hold no entries; empty when every one is loaded.
  PricerPool(std::shared_ptr<const PricingTables> tables, CalculatorModules& modules,
             std::string not_ready = {})
      : tables_(std::move(tables)),
        modules_(modules),
        not_ready_(std::move(not_ready)),
        tables_sha256_(sources_digest(tables_->sources)) {}

  // A pricer for one thread's use until the lease ends; it keeps its pool alive.
  class Lease {
   public:
    Lease(std::shared_ptr<PricerPool> pool, std::unique_ptr<Pricer> pricer)
        : pool_(std::move(pool)), pricer_(std::move(pricer)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = default;
    ~Lease();
    Pricer& operator*() const { return *pricer_; }
    Pricer* operator->() const { return pricer_.get(); }

   private:
    std::shared_ptr<PricerPool> pool_;
    std::unique_ptr<Pricer> pricer_;
  };

  static Lease lease(const std::shared_ptr<PricerPool>& pool);
  const PricingTables& tables() const { return *tables_; }
  const std::string& not_ready() const { return not_ready_; }
  // The digest of the files' digests, in table order: which files every answer was made with.
  const std::string& tables_sha256() const { return tables_sha256_; }

 private:
  std::shared_ptr<const PricingTables> tables_;
  CalculatorModules& modules_;
  std::string not_ready_;
  std::string tables_sha256_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Pricer>> idle_;
};

// The pricer set in use, swapped whole by a reload.
class ServiceTables {
 public:
  explicit ServiceTables(std::shared_ptr<PricerPool> pool) : current_(std::move(pool)) {}
  std::shared_ptr<PricerPool> current() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  void replace(std::shared_ptr<PricerPool> pool) {
    std::lock_guard lock(mutex_);
    current_.swap(pool);
  }  // the old set is let go outside the lock, by `pool`

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<PricerPool> current_;
};

}  // namespace quorvelin
