#include "serve/credential_files.hpp"

#include <unistd.h>

#include <cstdlib>

namespace quorvelin {

std::string credential_file(const std::string& given, const char* setting, const char* credential) {
  if (!given.empty()) return given;
  const char* value = std::getenv(setting);
  if (value != nullptr && value[0] != '\0') return value;
  const char* folder = std::getenv("CREDENTIALS_DIRECTORY");
  if (folder == nullptr || folder[0] == '\0') return {};
  const std::string path = std::string(folder) + "/" + credential;
  return ::access(path.c_str(), F_OK) == 0 ? path : std::string();
}

}  // namespace quorvelin
