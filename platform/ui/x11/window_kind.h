// What a window is to the X window manager, from what the framework knows of it.
// - Windows that float beside the caret or over the applications (the floating level and above
//   when borderless or non-activating, every window from the status level up: candidate window,
//   status bar, V-mode and accessory panels, notices, pop-up menus) are placed and stacked by
//   the program, outside the manager's control, and never take the keyboard from the
//   application being typed in; only the cards at the pop-up-menu level that can be key (the
//   about window) are given it when their program makes them key.
// - Managed windows get the manager's decorations and actions from their style mask; sheets
//   and alerts are modal dialogs that cannot be minimised or maximised, a sheet kept with the
//   window it belongs to.
#pragma once

#include <string_view>

namespace platform::ui::x11 {

struct WindowKind {
  // Placed and stacked by the program itself, not the window manager.
  bool override_redirect = false;
  // Whether the window may have the keyboard (WM_HINTS input; the host's own focus for an
  // override-redirect window).
  bool takes_focus = true;
  // Transient for the window the sheet runs on.
  bool transient = false;
  // A dialog that holds its window (or the program) until it ends: _NET_WM_STATE_MODAL.
  bool modal = false;
  // What the manager offers the user: a title bar, a close button, minimise, maximise/resize.
  bool titled = true;
  bool closable = true;
  bool minimizable = true;
  bool resizable = true;
  // A pop-up menu: holds the pointer and keyboard while it shows, closed by a click elsewhere.
  bool menu = false;
  // The _NET_WM_WINDOW_TYPE atom's name.
  std::string_view type = "_NET_WM_WINDOW_TYPE_NORMAL";
  bool operator==(const WindowKind&) const = default;
};

WindowKind window_kind(int level, unsigned style_mask, bool is_sheet, bool can_become_key);

}  // namespace platform::ui::x11
