/*
 * Decides whether a module file may be loaded by walking its path from the root and examining each
 * step with lstat. The path is walked as given first and, if that finds no fault and realpath
 * yields a different path, the resolved one is walked too. The first fault ends the check and
 * becomes the refusal text; without one the caller gets the resolved path.
 */
#include "driver/module_host_file_checks.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvelin {
namespace {

// The mask drops the file type bits, so st_mode 0100775 is shown as "0775".
std::string mode_text(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What is wrong with one step of the way, or nothing.
std::string step_fault(const std::string& step, bool last) {
  struct stat st;
  // lstat describes a link itself, so the link's own owner is checked here and not its target's.
  if (::lstat(step.c_str(), &st) != 0)
    return "cannot examine " + step + ": " + std::strerror(errno);
  const char* what = S_ISDIR(st.st_mode)   ? "the folder "
                     : S_ISLNK(st.st_mode) ? "the link "
                                           : "the file ";
  if (st.st_uid != 0 && st.st_uid != ::geteuid())
    return what + step + " is owned by user " + std::to_string(st.st_uid) +
           ", not by root or the running user";
  if (S_ISLNK(st.st_mode)) return {};  // a link's own mode means nothing; where it leads is checked
  if (last && !S_ISREG(st.st_mode)) return step + " is not a regular file";
  // Root's folder of mode 1777 passes; at 0777, or owned by the running user, it is refused.
  const bool sticky_root_folder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky_root_folder)
    return what + step + " is writable by " + ((st.st_mode & S_IWOTH) ? "others" : "its group") +
           " (mode " + mode_text(st.st_mode) + ")";
  return {};
}

// Every step from the root down to the file, as written.
std::string way_fault(const std::string& path) {
  if (std::string fault = step_fault("/", false); !fault.empty()) return fault;
  // The search starts after the leading slash: "/opt/m/a.so" gives "/opt", "/opt/m" and then the
  // whole path as last.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const bool last = slash == std::string::npos;
    const std::string step = last ? path : path.substr(0, slash);
    // A doubled slash, as in "/opt//a.so", gives the step "/opt/", already examined as "/opt".
    if (!step.empty() && step.back() != '/')
      if (std::string fault = step_fault(step, last); !fault.empty()) return fault;
    if (last) return {};
  }
}

}  // namespace

ModuleFileCheck check_module_file(const std::string& path) {
  ModuleFileCheck check;
  // Given a null buffer, realpath allocates the result with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    check.fault = "cannot load " + path + ": " + std::strerror(errno);
    return check;
  }
  std::string fault = way_fault(path);
  // A relative path also differs from its resolved form, so its folders up to the root are walked
  // here.
  if (fault.empty() && path != resolved.get()) {
    fault = way_fault(resolved.get());
    if (!fault.empty()) fault = "it leads to " + std::string(resolved.get()) + ", and " + fault;
  }
  if (!fault.empty()) {
    check.fault = "refused to load " + path + ": " + fault +
                  "; a module is loaded only when it and every folder on the way to it are "
                  "owned by root or the running user and writable by no one else";
    return check;
  }
  check.resolved = resolved.get();
  return check;
}

}  // namespace quorvelin
