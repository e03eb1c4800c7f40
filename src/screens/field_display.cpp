#include "screens/field_display.hpp"

#include <algorithm>

#include "records/number_text.hpp"

namespace quorvelin {

std::string display_text(const PanelField& field, std::string_view stored) {
  const std::size_t shown = shown_width(field);
  std::string plain;
  for (std::size_t i = 0; i < field.width && i < stored.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(stored[i]);
    plain += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
  }
  if (field.kind == PanelFieldKind::kAmount) {
    if (!plain.empty() && number_text::all_digits(plain.data(), plain.size())) {
      // A panel's amount may be wider than any claim field: room for its digits and point.
      std::string text(plain.size() + 2, ' ');
      text.resize(
          static_cast<std::size_t>(number_text::write_field(text.data(), plain.data(), plain.size(),
                                                            static_cast<std::size_t>(field.scale)) -
                                   text.data()));
      return std::string(shown - std::min(shown, text.size()), ' ') + text;
    }
    // Not yet filled, or not digits: shown as stored, where the digits would stand.
    return std::string(shown - std::min(shown, plain.size()), ' ') + plain.substr(0, shown);
  }
  plain.resize(shown, ' ');
  return plain;
}

}  // namespace quorvelin
