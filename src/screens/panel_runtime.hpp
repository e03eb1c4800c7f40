#pragma once
// The panel runtime behind its one entry, sp2(code, block). It keeps which panel file is open
// and which windows stand on the screen; a back end (terminal or script) draws the windows and
// supplies the operator's keys and edits.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "screens/panel_blocks.hpp"
#include "screens/panel_file.hpp"

namespace quorvelin {

// The parts of a conversation block the back end works on.
struct ConversationView {
  ConversationControl& control;
  std::span<char> values;
  std::span<char> field_edited;
  std::span<char> field_attributes;
};

class PanelBackEnd {
 public:
  virtual ~PanelBackEnd() = default;
  // A new window for `panel` on top of the others.
  virtual void open_window(const PanelDef& panel) = 0;
  // Shows the top window with the block's field values, lets the operator edit, writes the
  // edited values back into the block and returns the key or event code.
  virtual int converse(const PanelDef& panel, ConversationView& view) = 0;
  // Removes the top window; the one below shows again as it was.
  virtual void close_window() = 0;
  // Ends the use of the screen; the result becomes the process exit status.
  virtual int final_close() = 0;
};

struct PanelRuntime {
  const PanelFile& panels;
  PanelBackEnd& back_end;
  int open_files = 0;
  std::vector<const PanelDef*> windows;  // bottom to top
};

// Result values: 0 done, negative refused (unknown code, wrong block, no panel file open).
inline constexpr int kSp2Refused = -1;

int sp2(PanelRuntime& runtime, std::int16_t code, std::span<char> block);

}  // namespace quorvelin
