/*
 * Probes the display without keeping it open: each function opens a connection, reads or tests it,
 * and closes it again. A KEP_SCREENS already set is returned without contacting X.
 */
#include "platform/ui/display_probe.h"

#include <cstdlib>
#include <cstring>

#include "platform/ui/x11/display_connection.h"

namespace platform::ui {

std::optional<std::string> display_screens() {
  if (const char* set = std::getenv("KEP_SCREENS"); set != nullptr && *set != '\0') return set;
  // With the display turned off or DISPLAY empty, no connection is tried.
  if (display_turned_off() || x11::no_display_named()) return std::nullopt;
  x11::Connection connection = x11::open_display();
  if (connection.display == nullptr) return std::nullopt;
  std::string value = x11::screens_of(connection.display);
  x11::close_display(connection.display);
  return value;
}

bool display_reachable() {
  if (display_turned_off() || x11::no_display_named()) return false;
  x11::Connection connection = x11::open_display();
  if (connection.display == nullptr) return false;
  x11::close_display(connection.display);
  return true;
}

bool display_turned_off() {
  const char* value = std::getenv("KEP_NO_DISPLAY");
  // Any non-empty value except "0" turns the display off: "1" or "yes" do, "0" and "" do not.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace platform::ui
