#pragma once
// The panel definitions read from HH_QUORVELIN.pan: for each panel its window, static texts,
// fields (place in the field-value area, place on the window, kind, label) and key bar.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelin {

enum class PanelFieldKind {
  kText,    // any printable characters, left-aligned
  kNumber,  // digits, right-aligned with leading zeros when the operator leaves the field
  kDate,    // digits CCYYMMDD, as typed
  kAmount,  // digits with `scale` implied decimals, shown with the point and no leading zeros
};

struct PanelField {
  std::string name;
  std::size_t offset = 0;  // in the field-value area
  std::size_t width = 0;   // characters in the field-value area
  int row = 0;             // on the window
  int col = 0;
  PanelFieldKind kind = PanelFieldKind::kText;
  int scale = 0;
  bool input = false;
  bool upper = false;      // letters typed in lower case are stored in upper case
  bool show_label = true;  // label drawn left of the field
  bool fixed = false;      // always typed full (dates, codes, indicators): auto-advance moves on
  bool grid = false;       // a cell of a table: Up and Down keep to its column
  std::size_t show = 0;    // columns shown on the window (amounts add one for the point)
  std::string label;
  int line = 0;  // line of the panel file, for messages
};

struct PanelText {
  int row = 0;
  int col = 0;
  std::string text;
};

struct PanelKey {
  std::string key;
  std::string action;
};

struct PanelDef {
  std::string name;
  std::size_t area = 0;                           // characters of the field-value area
  std::size_t field_count = 0;                    // bytes of each per-field array
  int row = 0, col = 0, height = 24, width = 80;  // window on an 80 x 24 screen
  std::string title;
  std::vector<PanelText> texts;
  std::vector<PanelField> fields;
  std::vector<std::string> body;  // scrolling text (help)
  std::vector<PanelKey> keys;
  int line = 0;

  const PanelField* find(std::string_view field) const;
  bool boxed() const { return height < 24 || width < 80; }
};

struct PanelFile {
  std::string path;
  std::vector<PanelDef> panels;
  int last_line = 0;

  const PanelDef* find(std::string_view panel) const;
};

struct PanelFileFault {
  int line = 0;  // 0: the file as a whole
  std::string message;
};

struct PanelFileResult {
  std::optional<PanelFile> file;
  PanelFileFault fault;
};

// Columns a field takes on the window.
std::size_t shown_width(const PanelField& field);

// Parses the text of a panel file; the first fault stops it.
PanelFileResult parse_panel_file(std::string_view text, std::string path = {});
// Reads and parses the file at `path`.
PanelFileResult load_panel_file(const std::string& path);
// "PATH line N: message", for the operator.
std::string describe(const PanelFileFault& fault, const std::string& path);

}  // namespace quorvelin
