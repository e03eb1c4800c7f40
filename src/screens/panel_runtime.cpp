/*
 * Routes each sp2 call by its code to one step of a panel session kept in PanelRuntime. Opening a
 * file raises the count that a conversation needs; a conversation finds its panel, stacks a window
 * if needed and lends the block to the back end, which edits it in place. The window stack here
 * and the back end's windows are pushed and popped together, so both agree on which one is on top.
 */
#include "screens/panel_runtime.hpp"

#include <cstring>

namespace quorvelin {
namespace {

int open_file(PanelRuntime& rt, std::span<char> block) {
  if (block.size() != sizeof(OpenBlock)) return kSp2Refused;
  std::string_view name(block.data(), block.size());
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  // The one panel file of the program; its path comes from the settings at start-up.
  if (name != kPanelFileName) return kSp2Refused;
  ++rt.open_files;
  return 0;
}

int converse(PanelRuntime& rt, std::span<char> block) {
  if (rt.open_files == 0 || block.size() < sizeof(ConversationControl)) return kSp2Refused;
  auto& control = *reinterpret_cast<ConversationControl*>(block.data());
  const std::string_view name = control.panel();
  const PanelDef* panel = nullptr;
  if (name.empty()) {
    // After a screen cleared its block the conversation goes on with the window on top.
    if (rt.windows.empty()) return kSp2Refused;
    panel = rt.windows.back();
  } else {
    panel = rt.panels.find(name);
    if (!panel) return kSp2Refused;
  }
  // The size must match exactly, as the spans below rest on it: area 100 with 5 fields needs 110
  // bytes after the control.
  if (block.size() != sizeof(ConversationControl) + panel->area + 2 * panel->field_count)
    return kSp2Refused;
  const bool first = control.first_display[0] == 'y';
  // The panel on top keeps its window from call to call, unless the block asks for a first
  // display, which stacks another one.
  if (first || rt.windows.empty() || rt.windows.back() != panel) {
    rt.windows.push_back(panel);
    rt.back_end.open_window(*panel);
  }
  char* values = block.data() + sizeof(ConversationControl);
  ConversationView view{control,
                        {values, panel->area},
                        {values + panel->area, panel->field_count},
                        {values + panel->area + panel->field_count, panel->field_count}};
  const int key = rt.back_end.converse(*panel, view);
  control.set_key(static_cast<std::int16_t>(key));
  control.set_key_panel(panel->name);
  return 0;
}

int close_window(PanelRuntime& rt) {
  if (rt.windows.empty()) return kSp2Refused;
  rt.windows.pop_back();
  rt.back_end.close_window();
  return 0;
}

}  // namespace

int sp2(PanelRuntime& runtime, std::int16_t code, std::span<char> block) {
  switch (code) {
    case sp2_code::kOpenFile:
      return open_file(runtime, block);
    case sp2_code::kConverse:
      return converse(runtime, block);
    case sp2_code::kCloseWindow:
      return close_window(runtime);
    case sp2_code::kCloseFile:
      if (runtime.open_files == 0) return kSp2Refused;
      --runtime.open_files;
      return 0;
    case sp2_code::kFinalClose:
      while (!runtime.windows.empty()) close_window(runtime);
      return runtime.back_end.final_close();
    default:
      return kSp2Refused;
  }
}

}  // namespace quorvelin
