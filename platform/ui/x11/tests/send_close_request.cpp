// kep-x11-close WINDOW-ID: asks an X window to close as a window manager does (WM_DELETE_WINDOW),
// for the display host's tests, which run with no window manager.
#include <cstdio>
#include <cstdlib>

#include "platform/tool_usage.h"

// Last: Xlib's macros must not meet the framework's headers.
#include <X11/Xlib.h>

namespace {

constexpr const char* kUsage =
    "usage: kep-x11-close WINDOW-ID\n"
    "Asks the X window WINDOW-ID (decimal or 0x hexadecimal) of the display named by DISPLAY to\n"
    "close, as a window manager's close button does. For the display host's tests, which run\n"
    "with no window manager.\n";

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) return kep_tool::help(kUsage);
  if (argc != 2) return kep_tool::usage_error(kUsage);
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "kep-x11-close: \"%s\" is not a window id\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "kep-x11-close: cannot open the display\n");
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, id, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}
