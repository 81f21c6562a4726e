// The display's monitors from RandR.
#include "platform/ui/x11/display_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform::ui::x11 {

// Lists the display's active monitors in root-window pixels, with main the index of the primary
// among those kept; without RandR, or with no monitor of positive size, the whole default screen
// is the only monitor and the main one.
Monitors query_monitors(Display* display) {
  Monitors monitors;
  const ::Window root = DefaultRootWindow(display);
  int event_base = 0, error_base = 0, count = 0;
  if (XRRQueryExtension(display, &event_base, &error_base)) {
    if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count)) {
      for (int i = 0; i < count; ++i) {
        if (info[i].width <= 0 || info[i].height <= 0) continue;
        // Taken before the push, the size is the index the primary's rectangle is about to get.
        if (info[i].primary) monitors.main = monitors.rects.size();
        monitors.rects.push_back(PixelRect{info[i].x, info[i].y, info[i].width, info[i].height});
      }
      XRRFreeMonitors(info);
    }
  }
  if (monitors.rects.empty()) {
    const int screen = DefaultScreen(display);
    monitors.rects.push_back(
        PixelRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    monitors.main = 0;
  }
  return monitors;
}

}  // namespace platform::ui::x11
