#pragma once
// What every screen does around its conversations: open and close the panel file and the
// window, and act on each key through the screen's key table.

#include <span>
#include <string_view>

#include "screens/key_codes.hpp"
#include "screens/panel_blocks.hpp"
#include "screens/panel_runtime.hpp"

namespace quorvelin {

// One row of a screen's key table: the key, what it does, and whether the conversation ends.
template <typename Call>
struct KeyBinding {
  int code;
  void (*action)(Call&);
  bool ends;
};

void open_panel_file(PanelRuntime& runtime);
void close_window_and_file(PanelRuntime& runtime);
void close_window(PanelRuntime& runtime);

// Converses `block` until a key of the table that ends the conversation; keys not in the table,
// or pressed on another panel, do nothing. A conversation the runtime refuses counts as the
// window closed, so a screen never loops without showing anything.
template <typename Block, typename Call>
void converse_until_end(PanelRuntime& runtime, Block& block, std::string_view panel,
                        std::span<const KeyBinding<Call>> keys, Call& call) {
  while (true) {
    const int result = sp2(runtime, sp2_code::kConverse, block_bytes(block));
    block.end_first_display();
    int code = block.control.key();
    std::string_view on = block.control.key_panel_name();
    if (result != 0) {
      code = key::kWindowClosed;
      on = panel;
    }
    if (on != panel) continue;
    for (const KeyBinding<Call>& binding : keys) {
      if (binding.code != code) continue;
      if (binding.action) binding.action(call);
      if (binding.ends) return;
      // A key whose action reached a view that ended the run (Alt+X over the details) ends
      // this conversation too.
      if constexpr (requires { call.ends_now; })
        if (call.ends_now) return;
      break;
    }
  }
}

}  // namespace quorvelin
