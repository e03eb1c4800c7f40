#include "serve/credential_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace quorvelin {
namespace {

// Secrets are small; a larger file is not one.
constexpr off_t kLongestSecret = 1 << 20;

std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string reach(bool read, bool write, const std::string& who) {
  if (!read && !write) return {};
  return std::string(read && write ? "readable and writable"
                     : read        ? "readable"
                                   : "writable") +
         " by " + who;
}

// Who besides the owner may read or write the file by its mode, in words; empty when no one.
std::string reach_by_mode(mode_t mode) {
  std::string others = reach(mode & S_IROTH, mode & S_IWOTH, "others");
  return others.empty() ? reach(mode & S_IRGRP, mode & S_IWGRP, "its group") : others;
}

// The same by the file's access list, when it has one: there the mode's group bits are the
// list's mask, and a service manager hands a credential to the service's user by an entry for
// that user alone. Nothing when the file has no list; empty when no one else may.
std::optional<std::string> reach_by_access_list(int fd) {
  // The kernel's form: a 4-byte version, then entries of a 2-byte tag, 2-byte rights, 4-byte id.
  unsigned char list[4 + 8 * 64];
  const ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", list, sizeof list);
  if (size < 4 || (size - 4) % 8 != 0) return std::nullopt;
  enum : unsigned { kUserObj = 1, kUser = 2, kGroupObj = 4, kGroup = 8, kMask = 16, kOther = 32 };
  struct Entry {
    unsigned tag, rights, id;
  };
  std::vector<Entry> entries;
  unsigned mask = 7;
  for (ssize_t at = 4; at < size; at += 8) {
    std::uint16_t tag = 0, rights = 0;
    std::uint32_t id = 0;
    std::memcpy(&tag, list + at, 2);
    std::memcpy(&rights, list + at + 2, 2);
    std::memcpy(&id, list + at + 4, 4);
    if (tag == kMask) mask = rights;
    entries.push_back({tag, rights, id});
  }
  for (const Entry& e : entries) {
    const unsigned rights = e.tag == kOther || e.tag == kUserObj ? e.rights : e.rights & mask;
    const bool read = (rights & 4) != 0;
    const bool write = (rights & 2) != 0;
    std::string who;
    if (e.tag == kOther)
      who = "others";
    else if (e.tag == kGroupObj)
      who = "its group";
    else if (e.tag == kGroup)
      who = "group " + std::to_string(e.id);
    else if (e.tag == kUser && e.id != 0 && e.id != ::geteuid())
      who = "user " + std::to_string(e.id);
    if (!who.empty() && (read || write)) return reach(read, write, who);
  }
  return std::string();
}

}  // namespace

std::string credential_file(const char* setting, const char* credential) {
  const char* named = std::getenv(setting);
  if (named != nullptr && named[0] != '\0') return named;
  const char* folder = std::getenv("CREDENTIALS_DIRECTORY");
  if (folder == nullptr || folder[0] == '\0') return {};
  return std::string(folder) + "/" + credential;
}

bool read_private_file(const std::string& path, std::string& content, std::string& error) {
  // The checks are made of the file opened, not of a name that could be switched after them.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = path + ": cannot be opened: " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::string fault;
  if (::fstat(fd, &info) != 0)
    fault = std::string("cannot be read: ") + std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    fault = "it is not a regular file";
  else if (info.st_uid != 0 && info.st_uid != ::geteuid())
    fault =
        "it is owned by user " + std::to_string(info.st_uid) + ", not by root or the running user";
  else if (const std::string access =
               reach_by_access_list(fd).value_or(reach_by_mode(info.st_mode));
           !access.empty())
    fault = "it is " + access + " (mode " + mode_text(info.st_mode) + "); chmod 600 " + path;
  else if (info.st_size > kLongestSecret)
    fault = "it is too large to hold a secret (" + std::to_string(info.st_size) + " bytes)";
  content.clear();
  while (fault.empty()) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      fault = std::string("cannot be read: ") + std::strerror(errno);
    else if (content.size() + static_cast<std::size_t>(n) >
             static_cast<std::size_t>(kLongestSecret))
      fault = "it is too large to hold a secret";
    else
      content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (fault.empty()) return true;
  content.clear();
  error = path + ": " + fault;
  return false;
}

}  // namespace quorvelin
