#include "driver/calculator_modules.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace quorvelin {

using OlderCalculatorEntry = void (*)(char*, char*, char*);

struct CalculatorModules::Module {
  void* handle = nullptr;
  OlderCalculatorEntry entry = nullptr;
  std::string failure;  // why the module cannot be called; empty when it can
  std::mutex calling;
};

CalculatorModules::CalculatorModules(std::string folder) : folder_(std::move(folder)) {}

CalculatorModules::~CalculatorModules() {
  for (auto& [name, module] : modules_)
    if (module->handle != nullptr) dlclose(module->handle);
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
    const std::string path = folder_ + "/" + file;
    module->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->handle == nullptr) {
      // The loader's own text begins with the path when it names one.
      const char* error = dlerror();
      std::string reason = error != nullptr ? error : "";
      if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
      module->failure = "cannot load " + path + (reason.empty() ? "" : ": " + reason);
    } else {
      const std::string symbol(name);
      void* entry = dlsym(module->handle, symbol.c_str());
      if (entry == nullptr) {
        module->failure = path + " has no entry point " + symbol;
      } else {
        module->entry = reinterpret_cast<OlderCalculatorEntry>(entry);
      }
    }
  }
  return *modules_.emplace(std::string(name), std::move(module)).first->second;
}

std::optional<std::string> CalculatorModules::call(std::string_view name, OlderClaimRecord& claim,
                                                   VersionArea& version, char* wage_record) {
  Module& m = module(name);
  if (m.entry == nullptr) return m.failure;
  std::lock_guard lock(m.calling);
  m.entry(reinterpret_cast<char*>(&claim), reinterpret_cast<char*>(&version), wage_record);
  return std::nullopt;
}

std::string calculator_modules_folder() {
  const char* folder = std::getenv("QUORVELIN_MODULES");
  return folder != nullptr ? std::string(folder) : std::string();
}

}  // namespace quorvelin
