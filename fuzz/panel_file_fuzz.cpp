// The panel file parser on arbitrary text. A file that parses describes only what can be
// drawn: every field inside its panel's field-value area, no two fields sharing a character,
// fields, texts and the title inside the window; a fault names a line of the file. What the
// screens then check of it must not fail on any parsed file either, and every field's stored
// characters show in exactly the field's columns.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "screens/field_display.hpp"
#include "screens/panel_file.hpp"
#include "screens/screens.hpp"

namespace quorvelin::fuzz {
namespace {

int lines_of(std::string_view text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

void check_parsed(const PanelFile& file, std::string_view stored) {
  for (const PanelDef& panel : file.panels) {
    QUORVELIN_FUZZ_CHECK(!panel.name.empty() && panel.name.size() <= 8,
                         "a panel has a name of 1 to 8 characters", panel.name);
    QUORVELIN_FUZZ_CHECK(panel.fields.size() <= panel.field_count,
                         "a panel has no more fields than it declares", panel.name);
    QUORVELIN_FUZZ_CHECK(panel.row >= 0 && panel.col >= 0 && panel.row + panel.height <= 24 &&
                             panel.col + panel.width <= 80,
                         "a window fits the screen", panel.name);
    for (std::size_t i = 0; i < panel.fields.size(); ++i) {
      const PanelField& f = panel.fields[i];
      QUORVELIN_FUZZ_CHECK(f.width > 0 && f.offset + f.width <= panel.area,
                           "a field lies inside its panel's area", panel.name + " " + f.name);
      for (std::size_t j = 0; j < i; ++j) {
        const PanelField& g = panel.fields[j];
        QUORVELIN_FUZZ_CHECK(f.offset + f.width <= g.offset || g.offset + g.width <= f.offset,
                             "no two fields share a character", f.name + " and " + g.name);
      }
      const std::size_t columns = shown_width(f);
      QUORVELIN_FUZZ_CHECK(f.row >= 0 && f.col >= 0 && f.row < panel.height &&
                               f.col + static_cast<int>(columns) <= panel.width,
                           "a field fits its window", panel.name + " " + f.name);
      // The field's characters as the screens would hold them: any bytes.
      std::string chars(stored.substr(0, f.width));
      chars.resize(f.width, '7');
      const std::string shown_text = display_text(f, chars);
      QUORVELIN_FUZZ_CHECK(shown_text.size() == columns, "a field shows in its own columns",
                           f.name + " " + fuzz::shown(shown_text));
      for (char c : shown_text)
        QUORVELIN_FUZZ_CHECK(c >= ' ' && c <= '~', "a field shows only printable characters",
                             f.name + " " + fuzz::shown(shown_text));
    }
    for (const PanelText& t : panel.texts)
      QUORVELIN_FUZZ_CHECK(t.row >= 0 && t.col >= 0 && t.row < panel.height &&
                               t.col + static_cast<int>(t.text.size()) <= panel.width,
                           "a text fits its window", panel.name + " " + t.text);
  }
}

}  // namespace
}  // namespace quorvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PanelFileResult result = parse_panel_file(text, "fuzz.pan");
  if (!result.file) {
    QUORVELIN_FUZZ_CHECK(!result.fault.message.empty(), "a fault says what is wrong", "");
    QUORVELIN_FUZZ_CHECK(result.fault.line >= 0 && result.fault.line <= lines_of(text) + 1,
                         "a fault names a line of the file", std::to_string(result.fault.line));
    QUORVELIN_FUZZ_CHECK(describe(result.fault, "fuzz.pan").find("fuzz.pan") != std::string::npos,
                         "a fault names the file", "");
    return 0;
  }
  // The last bytes of the input stand for what the operator typed into the fields.
  check_parsed(*result.file, text.substr(size > 64 ? size - 64 : 0));
  const PanelFileFault screens = check_screen_panels(*result.file);
  QUORVELIN_FUZZ_CHECK(screens.line >= 0 && screens.line <= lines_of(text) + 1,
                       "a screens fault names a line of the file", std::to_string(screens.line));
  return 0;
}
