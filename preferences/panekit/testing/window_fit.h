// Whether a window shows its texts whole, as the panes' sweep tests ask it of every window
// they bring up: the window is displayed, and the state it wrote is read back and walked for
// cut views.
#pragma once

#include <string>

#include "platform/plist.h"
#include "platform/ui/window.h"

namespace panekit_test {

// Displays `window` and reads back the state file that display wrote; a failed expectation
// and an empty value when there is none.
platform::plist::Value displayed_state(platform::ui::Window& window);

// Fails the test, naming each view and its text, when `window` shows a text cut at an edge or,
// with `whole_texts`, one whose middle an ellipsis replaced. `what` names the case.
void expect_texts_whole(platform::ui::Window& window, const std::string& what,
                        bool whole_texts = false);

}  // namespace panekit_test
