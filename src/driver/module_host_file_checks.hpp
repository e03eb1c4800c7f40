#pragma once
// Whose code a module host may load: a module file is taken only when no one but root or the
// running user could have put it there or changed it, the file and every folder above it alike.

#include <string>

namespace quorvelin {

struct ModuleFileCheck {
  std::string resolved;  // the file with every symbolic link resolved, when it may be loaded
  std::string fault;     // why it may not be loaded; empty when it may
};

// The file, the folders on the way to it as named, and the same again after resolving symbolic
// links, must each be owned by root or the running user and not writable by group or others.
// A folder that others may write is accepted only when it is root's and sticky, as /tmp is:
// no one else can then rename or remove what lies in it.
ModuleFileCheck check_module_file(const std::string& path);

}  // namespace quorvelin
