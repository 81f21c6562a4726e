// Where the display host's attach step puts the host it made (display_host.h). Internal to
// platform/ui.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/display_host.h"

namespace platform::ui {

void install_display_host(std::unique_ptr<DisplayHost> host);

// The installed host lost its display: it is put aside (never destroyed, as its handlers may
// still be on the stack below a nested loop), the program goes on without one, and a dialog
// waiting for its user there ends by default. The next window shown tries `reattach`.
void drop_lost_display_host();
void set_display_reattacher(std::function<bool()> reattach);

}  // namespace platform::ui
