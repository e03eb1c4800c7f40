#pragma once
// How a field's stored characters look on the window.

#include <string>
#include <string_view>

#include "screens/panel_file.hpp"

namespace quorvelin {

// `shown_width(field)` columns: an amount of digits gets its decimal point and loses its
// leading zeros ("001234567" -> "   12345.67"), right-aligned; anything else is shown as it
// is stored, with zero bytes and other unprintable bytes as blanks.
std::string display_text(const PanelField& field, std::string_view stored);

}  // namespace quorvelin
