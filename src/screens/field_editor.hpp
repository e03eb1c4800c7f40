#pragma once
// Editing of one panel's input fields, kept apart from drawing: the terminal turns keys into
// these operations and draws the result; the script back end and the tests call them directly.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screens/panel_file.hpp"

namespace quorvelin {

// One field while the operator edits it: exactly `width` characters and a cursor from 0 to
// `width` (after the last character). A field entered with a value has it selected: the first
// character typed replaces the whole value.
struct FieldEdit {
  const PanelField* field = nullptr;
  std::string text;
  std::size_t cursor = 0;
  bool selected = false;
};

enum class EditOp {
  kLeft,
  kRight,
  kHome,
  kEnd,
  kBackspace,
  kDelete,
  kClearField,
  kNextField,
  kPreviousField,
  kLineUp,    // Up: in a table the same column of the line above, else the previous field
  kLineDown,  // Down: in a table the same column of the line below, else the next field
  kToggleInsert,
};

// The input fields of a panel as the operator sees them during one conversation.
struct FormState {
  std::vector<FieldEdit> fields;
  std::size_t current = 0;
  bool insert = false;        // overwrite until the operator presses Insert
  bool auto_advance = false;  // a fixed-length field typed full moves on to the next field
  int line_column = -1;       // column Up and Down keep to in a table; -1: the field's own

  FieldEdit* current_field() { return fields.empty() ? nullptr : &fields[current]; }
};

// The text an operator starts editing from: zero bytes and other unprintable bytes read as
// blanks; a number keeps its leading zeros.
FieldEdit begin_edit(const PanelField& field, std::string_view stored);
// Entering a field: a value is selected, with the cursor after it; an empty field has the
// cursor at its start.
void enter_field(FieldEdit& edit);
// The characters stored when the operator leaves the field: a number right-aligned with
// leading zeros, or all blanks when it was left empty; other kinds as they stand.
std::string finish_edit(const FieldEdit& edit);
// Types one character at the cursor, or in place of the selected value; false when the field
// refuses it (not a digit in a numeric field, not printable, or no room left), and then
// nothing changes.
bool type_char(FieldEdit& edit, char c, bool insert);
// Types one character into the current field, as `type_char` does, then moves on to the next
// field when auto-advance is on and a fixed-length field is now full.
bool type_into_form(FormState& form, char c);
// Replaces the field's content by `text` typed character by character (what a script's
// "set" does); characters the field refuses are skipped.
void type_text(FieldEdit& edit, std::string_view text);

// Builds the form of `panel` from a field-value area, with its first field entered.
FormState make_form(const PanelDef& panel, std::span<const char> values);
// Leaves the current field and enters the one at `index`.
void go_to_field(FormState& form, std::size_t index);
// Enters the input field named `name`; false when the form has none of that name.
bool go_to_named_field(FormState& form, std::string_view name);
// Applies a cursor or editing operation; moving to another field finishes the one left.
void apply(FormState& form, EditOp op);
// Writes every input field into the field-value area as it would be stored on leaving it.
void store_form(const FormState& form, std::span<char> values);

}  // namespace quorvelin
