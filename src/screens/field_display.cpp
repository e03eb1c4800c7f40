#include "screens/field_display.hpp"

#include <algorithm>

namespace quorvelin {

std::string display_text(const PanelField& field, std::string_view stored) {
  const std::size_t shown = shown_width(field);
  std::string plain;
  for (std::size_t i = 0; i < field.width && i < stored.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(stored[i]);
    plain += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
  }
  if (field.kind == PanelFieldKind::kAmount) {
    bool digits = !plain.empty() && plain.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
      const std::size_t point = plain.size() - static_cast<std::size_t>(field.scale);
      std::string whole = plain.substr(0, point);
      std::size_t first = whole.find_first_not_of('0');
      whole = first == std::string::npos ? "0" : whole.substr(first);
      std::string text = whole + "." + plain.substr(point);
      return std::string(shown - std::min(shown, text.size()), ' ') + text;
    }
    // Not yet filled, or not digits: shown as stored, where the digits would stand.
    return std::string(shown - std::min(shown, plain.size()), ' ') + plain.substr(0, shown);
  }
  plain.resize(shown, ' ');
  return plain;
}

}  // namespace quorvelin
