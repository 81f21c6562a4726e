// Opening the X display and reading its monitors: what the display host and the display probe
// (display_probe.h) share. Internal to platform/ui; no X header leaks out of this folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/x11/placement.h"

struct _XDisplay;

namespace platform::ui::x11 {

// The display named by DISPLAY, or an explanation why it is not usable.
struct Connection {
  _XDisplay* display = nullptr;
  std::string why_not;
};
Connection open_display();
void close_display(_XDisplay* display);

// Whether DISPLAY names no display at all.
bool no_display_named();

// X's monitors, the primary one as the main screen; the root window alone when RandR names none.
struct Monitors {
  std::vector<PixelRect> rects;
  std::size_t main = 0;
};
Monitors query_monitors(_XDisplay* display);

// The KEP_SCREENS value of the display's monitors.
std::string screens_of(_XDisplay* display);

}  // namespace platform::ui::x11
