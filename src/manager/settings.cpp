// TEMPORARY stand-in until the settings of the loader branch land: only what the screens need
// to link and to find the panel file.
#include "manager/settings.hpp"

#include <cstdlib>
#include <filesystem>

namespace quorvelin {

std::string default_data_folder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "data";
  return (exe.parent_path() / "data").string();
}

std::string reference_file_path(const char* external_name) {
  const char* set = std::getenv(external_name);
  if (set && *set) return set;
  return default_data_folder() + "/" + external_name;
}

std::string panel_file_path() {
  const char* set = std::getenv("QUORVELIN_PANELS");
  if (set && *set) return set;
  return default_data_folder() + "/HH_QUORVELIN.pan";
}

std::string module_folder() {
  const char* set = std::getenv("QUORVELIN_MODULES");
  return set ? set : "";
}

}  // namespace quorvelin
