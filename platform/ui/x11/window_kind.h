// What a window is to the X window manager, from what the framework knows of it: windows at the
// status level and above (candidate window, status bar, V-mode panel, pop-up menus) float
// outside the manager's control and never take the keyboard from the application being typed
// in; sheets and alerts are dialogs, a sheet kept with the window it belongs to.
#pragma once

#include <string_view>

namespace platform::ui::x11 {

struct WindowKind {
  // Placed and stacked by the program itself, not the window manager.
  bool override_redirect = false;
  // Whether the window manager may give it the keyboard (WM_HINTS input).
  bool takes_focus = true;
  // Transient for the window the sheet runs on.
  bool transient = false;
  // The _NET_WM_WINDOW_TYPE atom's name.
  std::string_view type = "_NET_WM_WINDOW_TYPE_NORMAL";
  bool operator==(const WindowKind&) const = default;
};

WindowKind window_kind(int level, bool is_sheet, bool can_become_key);

}  // namespace platform::ui::x11
