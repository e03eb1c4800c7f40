/*
 * Builds a panel as rows of text by writing the title, the static texts, then labels and values,
 * then the body over one another, so a later piece replaces what lies under it.
 */
#include "screens/panel_text.hpp"

#include <string_view>

#include "screens/field_display.hpp"

namespace quorvelin {
namespace {

void put(std::vector<std::string>& rows, int row, int col, std::string_view text) {
  if (row < 0 || col < 0 || row >= static_cast<int>(rows.size())) return;
  std::string& line = rows[static_cast<std::size_t>(row)];
  const std::size_t at = static_cast<std::size_t>(col);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

}  // namespace

std::vector<std::string> panel_text_rows(const PanelDef& panel, std::span<const char> values) {
  // A height of 24 gives 22 rows, numbered 0 to 21; a height below 3 would leave no row for the
  // title.
  std::vector<std::string> rows(static_cast<std::size_t>(panel.height - 2));
  rows[0] = panel.title;
  for (const PanelText& t : panel.texts) put(rows, t.row, t.col, t.text);
  for (const PanelField& f : panel.fields) {
    if (f.show_label && !f.label.empty())
      put(rows, f.row, f.col - static_cast<int>(f.label.size()) - 1, f.label);
    // With a value area that ends before the field does, the label stands without a value.
    if (f.offset + f.width <= values.size())
      put(rows, f.row, f.col, display_text(f, std::string_view(values.data() + f.offset, f.width)));
  }
  for (std::size_t n = 0; n < panel.body.size() && n + 1 < rows.size(); ++n)
    put(rows, static_cast<int>(n + 1), 1, panel.body[n]);
  for (std::string& line : rows)
    while (!line.empty() && line.back() == ' ') line.pop_back();
  return rows;
}

}  // namespace quorvelin
