#pragma once
// A panel as plain text, the way its window shows it: for saving a screen to a file.

#include <span>
#include <string>
#include <vector>

#include "screens/panel_file.hpp"

namespace quorvelin {

// The title row and rows 1 to height-3 of the window: static texts, labels and field values as
// they are displayed, trailing blanks removed. The key bar and the help line are left out.
std::vector<std::string> panel_text_rows(const PanelDef& panel, std::span<const char> values);

}  // namespace quorvelin
