#pragma once
// The interactive program's main flow.

namespace quorvelin {

struct InteractiveOptions {
  // Events file for the script back end of the panel runtime; empty: the terminal.
  const char* script = nullptr;
};

// Runs the screens until the operator exits; returns the final close's result.
int HHMGR(const InteractiveOptions& options);

}  // namespace quorvelin
