/*
 * Compares a loaded panel file with the layout compiled into the screens and returns the first
 * mismatch as a line and a message. A table gives the area, the field count and the used fields of
 * each panel; the check walks it in order, from the whole panel down to the single field. An empty
 * fault means that everything matched.
 */
#include <string>

#include "screens/panel_values.hpp"
#include "screens/screens.hpp"

namespace quorvelin {
namespace {

struct ScreenPanel {
  const char* name;
  const char* screen;
  std::size_t area;
  std::size_t fields;
  std::span<const ScreenField> (*used)();
};

// For panels whose fields are not checked by name: the loop over an empty span does nothing, so
// only their area and field count are compared.
std::span<const ScreenField> none() {
  return {};
}

// The sizes come from the block types, so a changed ConversationBlock also changes what the panel
// file must declare.
const ScreenPanel kScreenPanels[] = {
    {"WELCOME", "welcome screen", WelcomeBlock::area, WelcomeBlock::fields, none},
    {"CLAIM", "claim screen", ClaimBlock::area, ClaimBlock::fields, claim_panel_fields},
    {"PMT", "payment screen", PaymentBlock::area, PaymentBlock::fields, payment_panel_fields},
    {"HELP", "help screen", HelpBlock::area, HelpBlock::fields, none},
    {"DETAILS", "payment details view", DetailsBlock::area, DetailsBlock::fields,
     details_panel_fields},
};

}  // namespace

PanelFileFault check_screen_panels(const PanelFile& file) {
  for (const ScreenPanel& want : kScreenPanels) {
    const PanelDef* panel = file.find(want.name);
    // A missing panel has no line of its own, so the fault points to the last line of the file.
    if (!panel)
      return {file.last_line, std::string("the file has no panel ") + want.name + " (the " +
                                  want.screen + " shows it)"};
    if (panel->area != want.area || panel->field_count != want.fields)
      return {panel->line, "panel " + panel->name + " has area=" + std::to_string(panel->area) +
                               " fields=" + std::to_string(panel->field_count) + "; the " +
                               want.screen + " uses area=" + std::to_string(want.area) +
                               " fields=" + std::to_string(want.fields)};
    for (const ScreenField& f : want.used()) {
      const PanelField* field = panel->find(f.name);
      if (!field)
        return {panel->line, "panel " + panel->name + " has no field " + f.name + " (the " +
                                 want.screen + " uses it at offset " + std::to_string(f.offset) +
                                 ", width " + std::to_string(f.width) + ")"};
      // Both must match: a field at offset 10 with width 5 is a fault when the screen uses offset
      // 10 with width 6.
      if (field->offset != f.offset || field->width != f.width)
        return {field->line, "field " + field->name + " is at offset " +
                                 std::to_string(field->offset) + " with width " +
                                 std::to_string(field->width) + "; the " + want.screen +
                                 " uses offset " + std::to_string(f.offset) + " with width " +
                                 std::to_string(f.width)};
      if (field->input != f.input)
        return {field->line,
                "field " + field->name + " must be " +
                    (f.input ? "an input field (add: input)" : "a display field (remove: input)")};
    }
  }
  return {};
}

}  // namespace quorvelin
