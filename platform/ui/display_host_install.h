// Where the display host's attach step puts the host it made (display_host.h). Internal to
// platform/ui.
#pragma once

#include <memory>

#include "platform/ui/display_host.h"

namespace platform::ui {

void install_display_host(std::unique_ptr<DisplayHost> host);

}  // namespace platform::ui
