// The options every desktop front end serves the system with, from what the display says.
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/desktop_session.h"

namespace platform::imk {

// The system's connection and server, the server's log file, and the server's environment: this
// process's with KEP_ROOT naming the root prefix found here and KEP_SCREENS set to `screens`
// when given (the display's), so that nothing is set in the front end's own process, which the
// system does not own. The caret's origin is the main screen of `screens`; where the candidate
// window does not reach a screen (`display_reachable` false), the front end lists the server's
// candidates in its framework's own list.
DesktopOptions desktop_options_for(const std::optional<std::string>& screens,
                                   bool display_reachable);

// desktop_options_for() the display named by DISPLAY, read without changing this process's
// environment.
DesktopOptions system_desktop_options();

}  // namespace platform::imk
