#include "driver/calculator_modules.hpp"

#include <cstring>

#include "driver/module_host_file_checks.hpp"
#include "driver/module_host_process.hpp"

namespace quorvelin {

struct CalculatorModules::Module {
  std::string path;     // the checked file, links resolved
  std::string failure;  // why the module cannot be called; empty when it can
  std::mutex calling;   // one call at a time, in the order the callers come
  ModuleHost host;      // not running before the first call and after a failed one
};

CalculatorModules::CalculatorModules(std::string folder, std::chrono::milliseconds limit)
    : folder_(std::move(folder)), limit_(limit) {}

CalculatorModules::~CalculatorModules() {
  for (auto& [name, module] : modules_) stop_module_host(module->host);
}

CalculatorModules::Module& CalculatorModules::module(std::string_view name) {
  std::lock_guard lock(modules_mutex_);
  auto it = modules_.find(name);
  if (it != modules_.end()) return *it->second;
  auto module = std::make_unique<Module>();
  const std::string file = std::string(name) + ".so";
  if (folder_.empty()) {
    module->failure =
        "no calculators of earlier periods are installed; set QUORVELIN_MODULES "
        "to the folder that holds " +
        file;
  } else if (folder_.front() != '/') {
    module->failure = "QUORVELIN_MODULES must name an absolute folder, not \"" + folder_ + "\"";
  } else {
    ModuleFileCheck check = check_module_file(folder_ + "/" + file);
    module->path = std::move(check.resolved);
    module->failure = std::move(check.fault);
  }
  return *modules_.emplace(std::string(name), std::move(module)).first->second;
}

std::optional<std::string> CalculatorModules::call(std::string_view name, OlderClaimRecord& claim,
                                                   VersionArea& version, char* wage_record) {
  Module& m = module(name);
  std::lock_guard lock(m.calling);
  if (!m.failure.empty()) return m.failure;
  // A host that died between claims never had this one: it is started again rather than the
  // claim lost. Only a death during the call costs the claim.
  module_host_gone_while_idle(m.host);
  if (!m.host.running()) {
    if (auto failure = start_module_host(m.host, m.path, std::string(name), limit_)) {
      m.failure = *failure;
      return failure;
    }
  }
  ModuleCallAreas areas;
  areas.claim = claim;
  areas.version = version;
  std::memcpy(areas.wage_record, wage_record, sizeof(areas.wage_record));
  if (auto failure = call_module_host(m.host, areas, limit_))
    return *failure + "; the module is started again for the next claim";
  claim = areas.claim;
  version = areas.version;
  std::memcpy(wage_record, areas.wage_record, sizeof(areas.wage_record));
  return std::nullopt;
}

}  // namespace quorvelin
