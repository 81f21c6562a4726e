// Attaching the X11 host, and the display's screens handed on as KEP_SCREENS.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/display_host.h"
#include "platform/ui/display_host_install.h"
#include "platform/ui/display_probe.h"
#include "platform/ui/opaque_drawing.h"
#include "platform/ui/x11/display_connection.h"
#include "platform/ui/x11/host.h"

#include <X11/Xlib.h>

namespace platform::ui {
namespace {

bool screens_set() {
  const char* value = std::getenv("KEP_SCREENS");
  return value != nullptr && *value != '\0';
}

// KEP_SCREENS from the display's monitors, unless set already (by the program that started this
// one, or by whoever asked for particular screens).
void adopt_screens_of(Display* display) {
  if (screens_set()) return;
  ::setenv("KEP_SCREENS", x11::screens_of(display).c_str(), 1);
}

// Whether a compositing manager blends windows on the display's screen: without one, alpha and
// shadows would show as black.
bool composited(Display* display) {
  const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
}

// The host on the display named by DISPLAY; `quiet` when looking again for a display that went
// away, which is no news while it stays away.
bool attach_to_display(RunLoop& loop, bool quiet) {
  if (display_turned_off() || x11::no_display_named()) return false;
  x11::Connection connection = x11::open_display();
  if (connection.display == nullptr) {
    if (!quiet) {
      std::fprintf(stderr, "display host: %s; windows are not shown on a screen\n",
                   connection.why_not.c_str());
    }
    return false;
  }
  adopt_screens_of(connection.display);
  set_opaque_drawing(!composited(connection.display));
  std::unique_ptr<x11::Host> host = x11::Host::create(connection.display, loop);
  if (!host) return false;
  if (quiet) std::fprintf(stderr, "display host: the display is back; windows are shown on it\n");
  install_display_host(std::move(host));
  // Should this display go away too, the next window shown looks for it again.
  set_display_reattacher([&loop] { return attach_to_display(loop, true); });
  return true;
}

}  // namespace

bool attach_display_host(RunLoop& loop) {
  static bool tried = false;
  if (tried) return display_host() != nullptr;
  tried = true;
  return attach_to_display(loop, false);
}

bool adopt_display_screens() {
  if (screens_set()) return true;
  if (display_turned_off() || x11::no_display_named()) return false;
  x11::Connection connection = x11::open_display();
  if (connection.display == nullptr) return false;
  adopt_screens_of(connection.display);
  x11::close_display(connection.display);
  return screens_set();
}

}  // namespace platform::ui
