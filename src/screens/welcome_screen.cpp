/*
 * Runs the welcome panel until the user ends it, leaving the choice in the caller's action word.
 * The panel file is opened and the block prepared before the conversation starts, and window and
 * file are closed after it.
 */
#include "screens/conversation.hpp"
#include "screens/screens.hpp"

namespace quorvelin {
namespace {

// The key handlers capture nothing, so what they may touch reaches them through this.
struct WelcomeCall {
  Screens& screens;
  ActionWord& action;
};

constexpr KeyBinding<WelcomeCall> kWelcomeKeys[] = {
    {key::kAltE, [](WelcomeCall& c) { c.action.assign("CLAIM"); }, true},
    {key::kAltX, [](WelcomeCall& c) { c.action.assign("EXIT"); }, true},
    {key::kWindowClosed, [](WelcomeCall& c) { c.action.assign("EXIT"); }, true},
    {key::kEsc, nullptr, true},
    {key::kAltH, [](WelcomeCall& c) { HELP(c.screens); }, false},
};

}  // namespace

void WELCOME(Screens& screens, ActionWord& action) {
  open_panel_file(screens.runtime);
  WelcomeBlock& block = screens.storage.welcome;
  block.prepare("WELCOME");  // the field-value area is not touched
  WelcomeCall call{screens, action};
  converse_until_end<WelcomeBlock, WelcomeCall>(screens.runtime, block, "WELCOME", kWelcomeKeys,
                                                call);
  close_window_and_file(screens.runtime);
}

}  // namespace quorvelin
