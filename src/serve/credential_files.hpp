#pragma once
// The service's secrets come from files: named by a setting, or else handed over by the
// service manager in $CREDENTIALS_DIRECTORY, so that the service can run as a user made for it.
// A secret's file must be the owner's alone.

#include <string>

namespace quorvelin {

// The file named by `setting`; when the setting is unset or empty, `credential` in
// $CREDENTIALS_DIRECTORY when that is set; otherwise empty.
std::string credential_file(const char* setting, const char* credential);

// Reads the whole file `path`, which must be a regular file of root or the running user that
// neither its group nor others may read or write. False with the reason, naming the file and
// the fault and never its content.
bool read_private_file(const std::string& path, std::string& content, std::string& error);

}  // namespace quorvelin
