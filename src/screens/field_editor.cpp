#include "screens/field_editor.hpp"

#include <algorithm>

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

void finish_current(FormState& form) {
  if (FieldEdit* e = form.current_field()) {
    FieldEdit fresh = begin_edit(*e->field, finish_edit(*e));
    e->text = fresh.text;
    e->cursor = 0;
  }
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
  if (field.kind == PanelFieldKind::kNumber || field.kind == PanelFieldKind::kAmount) {
    std::string digits;
    for (char c : e.text)
      if (c != ' ') digits += c;
    if (digits.find_first_not_of("0123456789") == std::string::npos && !digits.empty()) {
      std::size_t first = digits.find_first_not_of('0');
      digits = first == std::string::npos ? "0" : digits.substr(first);
      e.text = digits + std::string(field.width - digits.size(), ' ');
    }
  }
  return e;
}

std::string finish_edit(const FieldEdit& edit) {
  const PanelField& f = *edit.field;
  if (f.kind != PanelFieldKind::kNumber && f.kind != PanelFieldKind::kAmount) return edit.text;
  std::string digits;
  for (char c : edit.text)
    if (c != ' ') digits += c;
  if (digits.empty()) return std::string(f.width, ' ');
  return std::string(f.width - digits.size(), '0') + digits;
}

bool type_char(FieldEdit& edit, char c, bool insert) {
  const PanelField& f = *edit.field;
  if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  if (digits_only(f) && (c < '0' || c > '9')) return false;
  if (f.upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (edit.cursor >= f.width) return false;
  if (insert) {
    if (edit.text.back() != ' ') return false;  // full: nothing may be pushed off the end
    edit.text.insert(edit.cursor, 1, c);
    edit.text.pop_back();
  } else {
    edit.text[edit.cursor] = c;
  }
  edit.cursor = std::min(edit.cursor + 1, f.width - 1);
  return true;
}

void type_text(FieldEdit& edit, std::string_view text) {
  edit.text.assign(edit.field->width, ' ');
  edit.cursor = 0;
  for (char c : text) type_char(edit, c, true);
  // A typed number is stored the way leaving the field stores it.
  edit.text = finish_edit(edit);
}

FormState make_form(const PanelDef& panel, std::span<const char> values) {
  FormState form;
  for (const PanelField& f : panel.fields) {
    if (!f.input) continue;
    form.fields.push_back(begin_edit(f, std::string_view(values.data() + f.offset, f.width)));
  }
  return form;
}

void apply(FormState& form, EditOp op) {
  FieldEdit* e = form.current_field();
  if (!e) return;
  const std::size_t width = e->field->width;
  switch (op) {
    case EditOp::kLeft:
      if (e->cursor > 0) --e->cursor;
      break;
    case EditOp::kRight:
      if (e->cursor + 1 < width) ++e->cursor;
      break;
    case EditOp::kHome:
      e->cursor = 0;
      break;
    case EditOp::kEnd:
      e->cursor = std::min(content_end(e->text), width - 1);
      break;
    case EditOp::kBackspace:
      if (e->cursor > 0) {
        e->text.erase(e->cursor - 1, 1);
        e->text.push_back(' ');
        --e->cursor;
      }
      break;
    case EditOp::kDelete:
      e->text.erase(e->cursor, 1);
      e->text.push_back(' ');
      break;
    case EditOp::kClearField:
      e->text.assign(width, ' ');
      e->cursor = 0;
      break;
    case EditOp::kNextField:
      finish_current(form);
      form.current = (form.current + 1) % form.fields.size();
      form.fields[form.current].cursor = 0;
      break;
    case EditOp::kPreviousField:
      finish_current(form);
      form.current = (form.current + form.fields.size() - 1) % form.fields.size();
      form.fields[form.current].cursor = 0;
      break;
    case EditOp::kToggleInsert:
      form.insert = !form.insert;
      break;
  }
}

void store_form(const FormState& form, std::span<char> values) {
  for (const FieldEdit& e : form.fields) {
    std::string stored = finish_edit(e);
    std::copy(stored.begin(), stored.end(), values.begin() + e.field->offset);
  }
}

}  // namespace quorvelin
