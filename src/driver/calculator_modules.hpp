#pragma once
// The calculators of earlier periods, which are not part of the program: shared objects named
// <NAME>.so in one folder, each exporting
//   extern "C" void NAME(char* claim569, char* version_area, char* wage_record);
// They are old code that keeps its own storage from call to call, so each runs in a host
// process of its own (driver/module_host.hpp): loaded once, called one claim at a time whatever
// the number of threads, and a crash, exit or hang there is that claim's failure, not the
// program's. A caller that prices many claims keeps one of these for the run.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "records/older_claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

// Pricing a claim takes a module microseconds; one that has not answered by then is stuck.
inline constexpr std::chrono::milliseconds kModuleCallLimit{10000};

class CalculatorModules {
 public:
  // `folder` holds the modules and must be absolute, so that nothing is taken from the current
  // folder or the library search path; empty means no module is installed. `limit` bounds the
  // loading of a module and each of its calls.
  explicit CalculatorModules(std::string folder,
                             std::chrono::milliseconds limit = kModuleCallLimit);
  // Ends every host process and reaps it.
  ~CalculatorModules();
  CalculatorModules(const CalculatorModules&) = delete;
  CalculatorModules& operator=(const CalculatorModules&) = delete;

  // Calls module `name` with the three areas. Returns nothing when it was called, otherwise what
  // kept it from being called or ended the call (and the areas are untouched). A module that
  // cannot be loaded stays so for the run; after a call that crashed, exited or hung, the
  // module is started afresh for the next claim.
  std::optional<std::string> call(std::string_view name, OlderClaimRecord& claim,
                                  VersionArea& version, char* wage_record);

  const std::string& folder() const { return folder_; }

 private:
  struct Module;
  Module& module(std::string_view name);

  std::string folder_;
  std::chrono::milliseconds limit_;
  std::mutex modules_mutex_;
  std::map<std::string, std::unique_ptr<Module>, std::less<>> modules_;
};

}  // namespace quorvelin
