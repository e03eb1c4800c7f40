#include "tables/settings.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "records/table_traits.hpp"

namespace quorvelin {
namespace {

namespace fs = std::filesystem;

// A setting counts when it is set to something; an empty value means the default.
const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

fs::path executable_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

const char* default_file_name(const char* external_name) {
  const char* name = nullptr;
  for_each_reference_file([&](auto traits) {
    if (std::strcmp(external_name, traits.file.setting) == 0) name = traits.file.default_file;
  });
  return name;
}

}  // namespace

std::string default_data_folder() {
  const fs::path exe_dir = executable_folder();
  if (exe_dir.empty()) return "data";
  // The build tree, an installed prefix, and a binary one folder below the data.
  const fs::path candidates[] = {exe_dir / "data", exe_dir / ".." / "share" / "quorvelin" / "data",
                                 exe_dir / ".." / "data"};
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
  }
  // None found: name the first place, so a message says where the files were looked for.
  return candidates[0].lexically_normal().string();
}

std::string reference_file_path(const char* external_name) {
  if (const char* path = setting(external_name)) return path;
  const char* name = default_file_name(external_name);
  if (name == nullptr) return {};
  return (fs::path(default_data_folder()) / name).string();
}

std::string panel_file_path() {
  if (const char* path = setting("QUORVELIN_PANELS")) return path;
  return (fs::path(default_data_folder()) / "HH_QUORVELIN.pan").string();
}

std::string rates_file_path(const std::string& rates_option) {
  if (!rates_option.empty()) return rates_option;
  const char* path = setting("QUORVELIN_RATES");
  return path != nullptr ? path : std::string();
}

std::string module_folder() {
  const char* folder = setting("QUORVELIN_MODULES");
  return folder != nullptr ? folder : std::string();
}

bool auto_advance_setting() {
  const char* value = std::getenv("QUORVELIN_AUTO_ADVANCE");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace quorvelin
