#include "serve/service_tables.hpp"

#include "manager/settings.hpp"

namespace quorvelin {
namespace {

constexpr const char* kExternalNames[3] = {"CBSAXFILE", "HRGFILE", "REVFILE"};

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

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

std::shared_ptr<const PricingTables> load_service_tables(std::vector<std::string>& problems) {
  auto tables = make_reference_tables();
  FileErrors errors{};
  load_reference_tables(*tables, errors);
  if (!errors.any()) return make_pricing_tables(std::move(tables));
  for (int i = 0; i < 3; ++i) {
    const FileErrorBlock& block = errors.files[i];
    if (!block.recorded()) continue;
    problems.push_back(trimmed(block.wk_file_error_label.str()) + ": status " +
                       block.wk_file_error_status.str() + ": " +
                       trimmed(block.wk_file_error_text.str()) + " (" + kExternalNames[i] + " = " +
                       reference_file_path(kExternalNames[i]) + ")");
  }
  problems.push_back(
      "no claims can be priced; set CBSAXFILE, HRGFILE and REVFILE to the reference files, or "
      "unset them to use " +
      default_data_folder());
  return nullptr;
}

}  // namespace quorvelin
