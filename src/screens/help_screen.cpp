#include "screens/conversation.hpp"
#include "screens/screens.hpp"

namespace quorvelin {
namespace {

struct HelpCall {};

constexpr KeyBinding<HelpCall> kHelpKeys[] = {
    {key::kEnter, nullptr, true},
    {key::kEsc, nullptr, true},
    {key::kWindowClosed, nullptr, true},  // closes the help window only, not the run
};

}  // namespace

// Uses the panel file of the screen that called it; its values are cleared on every call so
// nothing typed into the help panel reaches the next call.
void HELP(Screens& screens) {
  HelpBlock& block = screens.storage.help;
  block.prepare("HELP");
  block.clear_values();
  HelpCall call;
  converse_until_end<HelpBlock, HelpCall>(screens.runtime, block, "HELP", kHelpKeys, call);
  close_window(screens.runtime);
}

}  // namespace quorvelin
