#pragma once
// Where a secret file of the service is: named by an option, else by its setting, else the
// credential of that name in the folder the service manager hands over ($CREDENTIALS_DIRECTORY).

#include <string>

namespace quorvelin {

// `given` when not empty; else the value of `setting` when set; else
// $CREDENTIALS_DIRECTORY/`credential` when that file exists; else empty.
std::string credential_file(const std::string& given, const char* setting, const char* credential);

}  // namespace quorvelin
