/*
 * Edits the input fields of one panel as blank-padded text of fixed width. make_form turns stored
 * characters into one edit per input field, type_into_form and apply change the current one, and
 * store_form writes them all back. Moves between fields go through go_to_field, which puts the
 * field being left into stored form and selects the value of the one entered. The edits point at
 * the panel's own field definitions, so the panel must outlive the form.
 */
#include "screens/field_editor.hpp"

#include <algorithm>
#include <cstdlib>

namespace quorvelin {
namespace {

bool digits_only(const PanelField& f) {
  return f.kind == PanelFieldKind::kNumber || f.kind == PanelFieldKind::kDate ||
         f.kind == PanelFieldKind::kAmount;
}

std::size_t content_end(const std::string& text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// Leaving a field stores it: a number is right-aligned with its leading zeros.
void finish_current(FormState& form) {
  if (FieldEdit* e = form.current_field()) {
    e->text = begin_edit(*e->field, finish_edit(*e)).text;
    e->cursor = 0;
    e->selected = false;
  }
}

// The field Up or Down reaches from a table cell: the cell of the nearest line above (or
// below) in the same column, or the nearest column of that line; past the table's first (or
// last) line, the field before (or after) the table.
std::size_t line_neighbour(const FormState& form, int direction, int column) {
  const std::size_t count = form.fields.size();
  const PanelField& here = *form.fields[form.current].field;
  std::size_t best = count;
  int best_row = 0, best_gap = 0;
  std::size_t first_cell = count, last_cell = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PanelField& f = *form.fields[i].field;
    if (!f.grid) continue;
    first_cell = std::min(first_cell, i);
    last_cell = std::max(last_cell, i);
    // The direction makes the distance positive on the wanted side: with Up from row 5, row 3
    // gives (3 - 5) * -1 = 2 and stays, while rows 5 and 7 give 0 and -2 and are passed over.
    if ((f.row - here.row) * direction <= 0) continue;
    const int gap = std::abs(f.col - column);
    // A nearer line wins whatever its column; the gap decides only within one line, and on equal
    // gaps the earlier field stays.
    const bool nearer_line = best == count || (f.row - best_row) * direction < 0;
    if (nearer_line || (f.row == best_row && gap < best_gap)) {
      best = i;
      best_row = f.row;
      best_gap = gap;
    }
  }
  if (best != count) return best;
  return direction < 0 ? (first_cell + count - 1) % count : (last_cell + 1) % count;
}

}  // namespace

FieldEdit begin_edit(const PanelField& field, std::string_view stored) {
  FieldEdit e;
  e.field = &field;
  e.text.assign(field.width, ' ');
  for (std::size_t i = 0; i < field.width && i < stored.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(stored[i]);
    e.text[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
  }
  return e;
}

void enter_field(FieldEdit& edit) {
  const std::size_t end = content_end(edit.text);
  edit.selected = end > 0;
  edit.cursor = end;
}

std::string finish_edit(const FieldEdit& edit) {
  const PanelField& f = *edit.field;
  if (f.kind != PanelFieldKind::kNumber && f.kind != PanelFieldKind::kAmount) return edit.text;
  std::string digits;
  // Blanks are dropped wherever they stand, so 4 blank 2 in a number of width 5 is stored as
  // 00042. The digits can't outnumber the width, as the text holds exactly width characters.
  for (char c : edit.text)
    if (c != ' ') digits += c;
  if (digits.empty()) return std::string(f.width, ' ');
  return std::string(f.width - digits.size(), '0') + digits;
}

bool type_char(FieldEdit& edit, char c, bool insert) {
  const PanelField& f = *edit.field;
  // The refusals come before the selection is wiped, so a wrong key leaves a selected value whole.
  if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  if (digits_only(f) && (c < '0' || c > '9')) return false;
  if (f.upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (edit.selected) {
    edit.text.assign(f.width, ' ');
    edit.cursor = 0;
    edit.selected = false;
  }
  if (edit.cursor >= f.width) return false;
  if (insert) {
    if (edit.text.back() != ' ') return false;  // full: nothing may be pushed off the end
    // Inserting and then dropping the last blank keeps the width: in a field of 4 holding AB, X
    // typed at cursor 1 gives AXB and one blank.
    edit.text.insert(edit.cursor, 1, c);
    edit.text.pop_back();
  } else {
    edit.text[edit.cursor] = c;
  }
  ++edit.cursor;
  return true;
}

bool type_into_form(FormState& form, char c) {
  FieldEdit* e = form.current_field();
  if (!e || !type_char(*e, c, form.insert)) return false;
  form.line_column = -1;
  // After a successful character the cursor equals width only if the last position was just typed,
  // so a fixed field of 2 moves on after its second character.
  if (form.auto_advance && e->field->fixed && e->cursor == e->field->width)
    apply(form, EditOp::kNextField);
  return true;
}

void type_text(FieldEdit& edit, std::string_view text) {
  edit.text.assign(edit.field->width, ' ');
  edit.cursor = 0;
  edit.selected = false;
  for (char c : text) type_char(edit, c, true);
  // A typed number is stored the way leaving the field stores it.
  edit.text = finish_edit(edit);
}

FormState make_form(const PanelDef& panel, std::span<const char> values) {
  FormState form;
  for (const PanelField& f : panel.fields) {
    if (!f.input) continue;
    // The value area must cover offset + width of each input field; the panel parser keeps that
    // sum within the panel's area.
    form.fields.push_back(begin_edit(f, std::string_view(values.data() + f.offset, f.width)));
  }
  if (!form.fields.empty()) enter_field(form.fields.front());
  return form;
}

void go_to_field(FormState& form, std::size_t index) {
  // An index past the end changes nothing. Going to the current field still finishes and enters it
  // again, as Next does in a form of one field.
  if (index >= form.fields.size()) return;
  finish_current(form);
  form.current = index;
  enter_field(form.fields[index]);
}

bool go_to_named_field(FormState& form, std::string_view name) {
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (form.fields[i].field->name != name) continue;
    go_to_field(form, i);
    return true;
  }
  return false;
}

void apply(FormState& form, EditOp op) {
  FieldEdit* e = form.current_field();
  if (!e) return;
  const std::size_t width = e->field->width;
  const std::size_t count = form.fields.size();
  // Every key but a typed character keeps the value: the selection ends and the key acts.
  if (op != EditOp::kToggleInsert) e->selected = false;
  // Up and Down through a line without the column come back to it on the next line.
  const bool line_move = op == EditOp::kLineUp || op == EditOp::kLineDown;
  const int column = line_move && form.line_column >= 0 ? form.line_column : e->field->col;
  // If Down from column 30 lands on column 12, 30 is kept here and the next Down looks for 30
  // again. Any other operation sets -1.
  form.line_column = line_move ? column : -1;
  switch (op) {
    case EditOp::kLeft:
      if (e->cursor > 0) --e->cursor;
      break;
    case EditOp::kRight:
      if (e->cursor < width) ++e->cursor;
      break;
    case EditOp::kHome:
      e->cursor = 0;
      break;
    case EditOp::kEnd:
      e->cursor = content_end(e->text);
      break;
    case EditOp::kBackspace:
      if (e->cursor > 0) {
        // Erasing one character and adding a blank keeps the text at width, which insertion and
        // finish_edit depend on.
        e->text.erase(e->cursor - 1, 1);
        e->text.push_back(' ');
        --e->cursor;
      }
      break;
    case EditOp::kDelete:
      if (e->cursor < width) {
        e->text.erase(e->cursor, 1);
        e->text.push_back(' ');
      }
      break;
    case EditOp::kClearField:
      e->text.assign(width, ' ');
      e->cursor = 0;
      break;
    case EditOp::kNextField:
      go_to_field(form, (form.current + 1) % count);
      break;
    case EditOp::kPreviousField:
      go_to_field(form, (form.current + count - 1) % count);
      break;
    case EditOp::kLineUp:
    case EditOp::kLineDown: {
      const int direction = op == EditOp::kLineUp ? -1 : 1;
      if (e->field->grid)
        go_to_field(form, line_neighbour(form, direction, column));
      else
        go_to_field(form, (form.current + count + static_cast<std::size_t>(direction)) % count);
      break;
    }
    case EditOp::kToggleInsert:
      form.insert = !form.insert;
      break;
  }
}

void store_form(const FormState& form, std::span<char> values) {
  for (const FieldEdit& e : form.fields) {
    // The form stays unchanged, and the field still being edited is included. finish_edit returns
    // exactly width characters, so neighbouring values aren't touched.
    std::string stored = finish_edit(e);
    std::copy(stored.begin(), stored.end(), values.begin() + e.field->offset);
  }
}

}  // namespace quorvelin
