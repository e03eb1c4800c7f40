/*
 * Plays a script of keys and edits in place of an operator and records each conversation. The text
 * is parsed whole into events that keep their line numbers; each conversation then takes events up
 * to the next key, applies them to a form and stores the form in the panel's values. The place in
 * the script and the insert mode carry over from one conversation to the next. The record is
 * written at the final close, after the conversations it lists.
 */
#include "screens/script_back_end.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "screens/field_editor.hpp"
#include "screens/key_codes.hpp"

namespace quorvelin {
namespace {

// A backslash is escaped along with the unprintable bytes, so a "\x" in the output always starts
// an escape; a line feed becomes \x0a, which keeps the result on one line.
std::string escaped(std::string_view bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct NamedOp {
  const char* name;
  EditOp op;
};

constexpr NamedOp kEditOps[] = {
    {"Left", EditOp::kLeft},
    {"Right", EditOp::kRight},
    {"Home", EditOp::kHome},
    {"End", EditOp::kEnd},
    {"Backspace", EditOp::kBackspace},
    {"Delete", EditOp::kDelete},
    {"Ctrl+U", EditOp::kClearField},
    {"Tab", EditOp::kNextField},
    {"Shift+Tab", EditOp::kPreviousField},
    {"Up", EditOp::kLineUp},
    {"Down", EditOp::kLineDown},
    {"Insert", EditOp::kToggleInsert},
};

}  // namespace

// The first faulty line ends the parse and no script is returned. Blank lines and lines starting
// with '#' are skipped but still counted, so the numbers in messages match the text.
ScriptParse parse_script(const std::string& text) {
  Script script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the line feed, so a text with CR LF endings would otherwise leave a CR
    // at the end of the argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string rest = line.substr(start);
    std::size_t space = rest.find(' ');
    std::string word = rest.substr(0, space);
    // Only the first blank separates; further ones belong to the argument, so "type" followed by
    // two blanks and "a" types a blank and then "a".
    std::string arg = space == std::string::npos ? "" : rest.substr(space + 1);
    auto fault = [&](const std::string& what) {
      return ScriptParse{std::nullopt, "line " + std::to_string(number) + ": " + what};
    };
    if (word == "key") {
      auto code = parse_key_name(arg);
      if (!code) return fault("unknown key '" + arg + "' (Enter, Esc, Alt+S, closed or a code)");
      script.events.push_back({ScriptEvent::Kind::kKey, *code, EditOp::kHome, {}, {}, number});
    } else if (word == "set") {
      // The value runs to the end of the line, blanks included: "set NAME two words" gives the
      // value "two words", and "set NAME" gives an empty one.
      std::size_t sp = arg.find(' ');
      std::string field = arg.substr(0, sp);
      if (field.empty()) return fault("set needs a field name");
      std::string value = sp == std::string::npos ? "" : arg.substr(sp + 1);
      script.events.push_back({ScriptEvent::Kind::kSet, 0, EditOp::kHome, field, value, number});
    } else if (word == "field") {
      if (arg.empty()) return fault("field needs a field name");
      script.events.push_back({ScriptEvent::Kind::kField, 0, EditOp::kHome, arg, {}, number});
    } else if (word == "type") {
      script.events.push_back({ScriptEvent::Kind::kType, 0, EditOp::kHome, {}, arg, number});
    } else if (word == "edit") {
      const NamedOp* found = nullptr;
      for (const NamedOp& named : kEditOps)
        if (arg == named.name) found = &named;
      if (!found) return fault("unknown editing key '" + arg + "'");
      script.events.push_back({ScriptEvent::Kind::kEdit, 0, found->op, {}, {}, number});
    } else if (word == "final") {
      int v = 0;
      auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
      // from_chars stops at the first character that is not part of the number, so the end is
      // checked too: "12x" is refused, as are an empty argument and a number too large for int.
      if (ec != std::errc() || end != arg.data() + arg.size()) return fault("final needs a number");
      // A later final line replaces an earlier one.
      script.final_result = v;
    } else {
      return fault("unknown event '" + word + "' (expected set, key or final)");
    }
  }
  return {std::move(script), {}};
}

ScriptParse load_script(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_script(text.str());
}

ScriptBackEnd::ScriptBackEnd(Script script, std::string record_path, bool auto_advance)
    : script_(std::move(script)),
      record_path_(std::move(record_path)),
      auto_advance_(auto_advance) {}

void ScriptBackEnd::open_window(const PanelDef& panel) {
  calls_.push_back("open " + panel.name);
}

int ScriptBackEnd::converse(const PanelDef& panel, ConversationView& view) {
  ConversationRecord record;
  record.panel = std::string(view.control.panel());
  record.first_display = view.control.first_display[0] == 'y';
  // Copied before any event is applied, so the record holds the values the conversation started
  // with, not those it ended with.
  record.values.assign(view.values.data(), view.values.size());
  record.key = key::kWindowClosed;
  // The same form the terminal edits: every input field is handed back as leaving it stores it.
  FormState form = make_form(panel, view.values);
  form.insert = insert_;
  form.auto_advance = auto_advance_;
  record.cursor_field = std::string(view.control.cursor_field_name());
  go_to_named_field(form, record.cursor_field);
  // Cleared only after the name has been recorded and followed, so the request does not last into
  // the next conversation unless it is set again.
  view.control.set_cursor_field({});
  // Each way out of the conversation goes through here once, since the record is moved away.
  // Fields are marked as edited by comparing their bytes before and after the form is stored, so a
  // field whose stored bytes come out the same is not marked.
  auto hand_back = [&](int key) {
    const std::string before(view.values.data(), view.values.size());
    store_form(form, view.values);
    for (std::size_t i = 0; i < panel.fields.size() && i < view.field_edited.size(); ++i) {
      const PanelField& f = panel.fields[i];
      if (before.compare(f.offset, f.width, view.values.data() + f.offset, f.width) != 0)
        view.field_edited[i] = 1;
    }
    record.key = key;
    conversations_.push_back(std::move(record));
    return key;
  };
  // next_ is a member and moves past the key before returning, so the events after that key wait
  // for the next conversation.
  while (next_ < script_.events.size()) {
    const ScriptEvent& e = script_.events[next_++];
    if (e.kind == ScriptEvent::Kind::kKey) return hand_back(e.key);
    if (e.kind == ScriptEvent::Kind::kEdit) {
      apply(form, e.op);
      // Kept after each editing key because the form lasts for one conversation only, and the next
      // form takes its insert mode from here.
      insert_ = form.insert;
      continue;
    }
    if (e.kind == ScriptEvent::Kind::kType) {
      for (char c : e.text)
        if (!type_into_form(form, c)) ++refused_;
      continue;
    }
    FieldEdit* edit = nullptr;
    for (FieldEdit& f : form.fields)
      if (f.field->name == e.field) edit = &f;
    if (edit && e.kind == ScriptEvent::Kind::kField) {
      go_to_field(form, static_cast<std::size_t>(edit - form.fields.data()));
      continue;
    }
    if (!edit) {
      // An event for a field that the form does not have is noted with its script line and
      // skipped; the events after it still run.
      faults_.push_back("line " + std::to_string(e.line) + ": panel " + panel.name +
                        " has no input field " + e.field);
      continue;
    }
    type_text(*edit, e.text);
  }
  // With no key left to end the conversation, it ends as a closed window, and the record says so.
  ran_out_ = true;
  return hand_back(key::kWindowClosed);
}

void ScriptBackEnd::close_window() {
  calls_.push_back("close");
}

int ScriptBackEnd::final_close() {
  calls_.push_back("final");
  write_record();
  return script_.final_result;
}

void ScriptBackEnd::write_record() const {
  // An empty path turns the record off.
  if (record_path_.empty()) return;
  std::ofstream out(record_path_, std::ios::binary);
  int n = 0;
  for (const ConversationRecord& c : conversations_) {
    out << "conversation " << ++n << " panel \"" << escaped(c.panel) << "\" first "
        << (c.first_display ? 'y' : 'n') << " key " << key_name(c.key);
    if (!c.cursor_field.empty()) out << " cursor " << c.cursor_field;
    out << "\n";
    out << "values " << escaped(c.values) << "\n";
  }
  for (const std::string& f : faults_) out << "fault " << f << "\n";
  if (ran_out_) out << "events ran out: window closed\n";
}

}  // namespace quorvelin
