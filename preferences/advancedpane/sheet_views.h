// The pieces the pane's views are built of.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/view.h"

namespace advpane {

// A push button added to `parent`, known by `identifier`, that runs `action` when clicked.
platform::ui::Button* add_button(platform::ui::View& parent, platform::ui::Rect frame,
                                 const char* identifier, const std::string& title,
                                 std::function<void()> action);

}  // namespace advpane
