#pragma once
// The calculators of earlier periods, which are not part of the program: shared objects named
// <NAME>.so in one folder, each exporting
//   extern "C" void NAME(char* claim569, char* version_area, char* wage_record);
// A caller that prices many claims keeps one of these for the run, so each module is loaded
// once; it may be shared by threads that price with their own areas.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "records/older_claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

class CalculatorModules {
 public:
  // `folder` holds the modules and must be absolute, so that nothing is taken from the current
  // folder or the library search path; empty means no module is installed.
  explicit CalculatorModules(std::string folder);
  ~CalculatorModules();
  CalculatorModules(const CalculatorModules&) = delete;
  CalculatorModules& operator=(const CalculatorModules&) = delete;

  // Calls module `name` with the three areas. Returns nothing when it was called, otherwise what
  // kept it from being called (and the areas are untouched). A module's own storage may last
  // from call to call, so calls of one module never overlap.
  std::optional<std::string> call(std::string_view name, OlderClaimRecord& claim,
                                  VersionArea& version, char* wage_record);

  const std::string& folder() const { return folder_; }

 private:
  struct Module;
  Module& module(std::string_view name);

  std::string folder_;
  std::mutex modules_mutex_;
  std::map<std::string, std::unique_ptr<Module>, std::less<>> modules_;
};

// The folder named by QUORVELIN_MODULES; empty when it is unset or empty.
std::string calculator_modules_folder();

}  // namespace quorvelin
