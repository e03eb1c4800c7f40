/*
 * Wraps the panel runtime's open and close calls, each with a fresh request block, for screens to
 * use around their conversations.
 */
#include "screens/conversation.hpp"

namespace quorvelin {

void open_panel_file(PanelRuntime& runtime) {
  OpenBlock open;
  open.set(kPanelFileName);
  sp2(runtime, sp2_code::kOpenFile, block_bytes(open));
}

void close_window(PanelRuntime& runtime) {
  CloseBlock close{};
  sp2(runtime, sp2_code::kCloseWindow, block_bytes(close));
}

// The window is closed before the panel file.
void close_window_and_file(PanelRuntime& runtime) {
  CloseBlock close{};
  sp2(runtime, sp2_code::kCloseWindow, block_bytes(close));
  sp2(runtime, sp2_code::kCloseFile, block_bytes(close));
}

}  // namespace quorvelin
