/*
 * Opens and closes the Xlib display named by DISPLAY, and turns its monitors into the KEP_SCREENS
 * value through query_monitors and the placement helpers.
 */
#include "platform/ui/x11/display_connection.h"

#include <cstdlib>

#include <X11/Xlib.h>

namespace platform::ui::x11 {

Connection open_display() {
  Connection connection;
  // This is the name XOpenDisplay(nullptr) tries, kept for the error message.
  const char* name = XDisplayName(nullptr);
  connection.display = XOpenDisplay(nullptr);
  if (connection.display == nullptr) {
    connection.why_not = std::string("cannot open display \"") + (name ? name : "") + "\"";
  }
  return connection;
}

void close_display(Display* display) {
  if (display != nullptr) XCloseDisplay(display);
}

bool no_display_named() {
  const char* name = std::getenv("DISPLAY");
  // An empty DISPLAY counts the same as an unset one.
  return name == nullptr || *name == '\0';
}

std::string screens_of(Display* display) {
  const Monitors monitors = query_monitors(display);
  return screens_value(screens_for_monitors(monitors.rects, monitors.main));
}

}  // namespace platform::ui::x11
