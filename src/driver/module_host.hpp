#pragma once
// The module-host mode of the program: a process of its own that loads one calculator module of
// an earlier period and calls it for the program, one claim at a time, so that a module that
// crashes, exits or hangs takes only its host with it.
//
// Every program linked with the driver can be a host: the mode is recognised while the program
// starts, before its main function, so the desk program, `quorvelin price`, the tests and the
// fuzz targets all start their hosts from their own executable without their main knowing.

#include <string>
#include <vector>

namespace quorvelin {

// The arguments that start the running executable as the host of module `name` at `path`.
std::vector<std::string> module_host_arguments(const std::string& path, const std::string& name);

}  // namespace quorvelin
