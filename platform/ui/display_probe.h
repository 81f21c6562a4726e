// What a program learns of the display without showing anything on it: whether its windows
// reach a screen, and the display's screens as KEP_SCREENS describes them. A library of its own
// (platformdisplay), without the window toolkit or its drawing libraries, so that the desktop
// front ends, which show no window of their own, can ask.
#pragma once

#include <optional>
#include <string>

namespace platform::ui {

// The KEP_SCREENS value of the display's screens, as adopt_display_screens() (display_host.h)
// would set it, without changing this process's environment (for a process the system does not
// own, which hands the value on to the programs it starts); KEP_SCREENS itself when set; nullopt
// without a usable display.
std::optional<std::string> display_screens();

// Whether the windows of this program and of those it starts reach a screen: KEP_NO_DISPLAY
// does not turn the display off, and the X display DISPLAY names answers.
bool display_reachable();

// Whether KEP_NO_DISPLAY turns the display off.
bool display_turned_off();

}  // namespace platform::ui
