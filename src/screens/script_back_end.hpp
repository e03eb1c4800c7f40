#pragma once
// The script back end of the panel runtime: the operator's keys and field edits come from an
// events file, and every conversation it is handed is recorded. Tests drive the real manager
// and screens through it.
//
// Events file, one event a line ('#' begins a comment line):
//   set FIELD TEXT   type TEXT into the field of the panel on top (empty TEXT: leave it blank)
//   field FIELD      move to the field, as Tab does when it reaches it
//   type TEXT        type TEXT key by key at the cursor of the current field
//   edit OP          an editing key: Left, Right, Home, End, Backspace, Delete, Ctrl+U, Tab,
//                    Shift+Tab, Up, Down, Insert
//   key KEY          press a key: Enter, Esc, Alt+S, ..., closed, or a code such as -2
//   final N          the result of the final close (default 0)
// When the events run out, the window is reported closed.

#include <optional>
#include <string>
#include <vector>

#include "screens/field_editor.hpp"
#include "screens/panel_runtime.hpp"

namespace quorvelin {

struct ScriptEvent {
  enum class Kind { kKey, kSet, kField, kType, kEdit } kind = Kind::kKey;
  int key = 0;
  EditOp op = EditOp::kHome;
  std::string field;
  std::string text;
  int line = 0;
};

struct Script {
  std::vector<ScriptEvent> events;
  int final_result = 0;
};

struct ScriptParse {
  std::optional<Script> script;
  std::string fault;  // "line N: ..."
};

ScriptParse parse_script(const std::string& text);
ScriptParse load_script(const std::string& path);

// One conversation as the back end was handed it.
struct ConversationRecord {
  std::string panel;  // panel name as handed, without padding; empty after a screen cleared it
  bool first_display = false;
  std::string values;        // the whole field-value area before the operator's edits
  int key = 0;               // the key that ended it
  std::string cursor_field;  // the field the screen asked the cursor on; empty: none
};

class ScriptBackEnd : public PanelBackEnd {
 public:
  explicit ScriptBackEnd(Script script, std::string record_path = {}, bool auto_advance = false);

  void open_window(const PanelDef& panel) override;
  int converse(const PanelDef& panel, ConversationView& view) override;
  void close_window() override;
  int final_close() override;

  const std::vector<ConversationRecord>& conversations() const { return conversations_; }
  // Window calls in order: "open CLAIM", "close", "final".
  const std::vector<std::string>& calls() const { return calls_; }
  // Events the script could not apply (a field the panel lacks), with their lines.
  const std::vector<std::string>& faults() const { return faults_; }
  bool ran_out() const { return ran_out_; }
  // Characters a field refused (the terminal rings the bell for each).
  int refused() const { return refused_; }

 private:
  void write_record() const;

  Script script_;
  std::size_t next_ = 0;
  std::string record_path_;
  std::vector<ConversationRecord> conversations_;
  std::vector<std::string> calls_;
  std::vector<std::string> faults_;
  bool ran_out_ = false;
  bool insert_ = false;  // the Insert key switches it for the rest of the run
  bool auto_advance_ = false;
  int refused_ = 0;
};

}  // namespace quorvelin
