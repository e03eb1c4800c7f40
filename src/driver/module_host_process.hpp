#pragma once
// The program's side of a module's host process: start it, hand it one claim at a time, and
// tell what happened when it crashed, exited or hung.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "driver/module_host_protocol.hpp"

namespace quorvelin {

struct ModuleHost {
  pid_t pid = -1;
  int channel = -1;  // the program's end of the socket pair
  std::uint32_t calls = 0;
  bool running() const { return pid > 0; }
};

// Starts the host of module `name` from the file `path` (already checked) and waits until it has
// loaded the module. Returns why it could not, with the host stopped.
std::optional<std::string> start_module_host(ModuleHost& host, const std::string& path,
                                             const std::string& name,
                                             std::chrono::milliseconds limit);

// Whether a host that was waiting for its next claim has gone (ended, killed, or its socket
// closed or holding bytes no call asked for); such a host is stopped and reaped, so that it can
// be started afresh before it is handed a claim.
bool module_host_gone_while_idle(ModuleHost& host);

// One call of the module with `areas`, which come back as the module left them. Returns what
// went wrong instead, with `areas` untouched and the host stopped and reaped.
std::optional<std::string> call_module_host(ModuleHost& host, ModuleCallAreas& areas,
                                            std::chrono::milliseconds limit);

// Closes the host's socket, which ends it, and reaps it; one that does not end is killed.
void stop_module_host(ModuleHost& host);

}  // namespace quorvelin
