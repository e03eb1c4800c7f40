#pragma once
// The terminal back end of the panel runtime. The only part of the program that knows the
// terminal library; everything else talks to sp2.

#include <memory>
#include <string>

#include "screens/panel_runtime.hpp"

namespace quorvelin {

// Takes over the terminal on standard input and output; nullptr with `problem` set when there
// is no usable terminal. `auto_advance`: a fixed-length field typed full moves on by itself.
std::unique_ptr<PanelBackEnd> start_terminal_back_end(std::string& problem, bool auto_advance);

}  // namespace quorvelin
