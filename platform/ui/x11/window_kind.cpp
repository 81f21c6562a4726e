/*
 * Decides from the window level, style mask, sheet flag and key ability whether the program or the
 * window manager places a window. For managed windows, it also decides which decorations, window
 * type and modality they get.
 */
#include "platform/ui/x11/window_kind.h"

#include "platform/ui/window.h"

namespace platform::ui::x11 {

WindowKind window_kind(int level, unsigned style_mask, bool is_sheet, bool can_become_key) {
  WindowKind kind;
  const bool titled = (style_mask & kTitledWindowMask) != 0;
  const bool nonactivating = (style_mask & kNonactivatingPanelMask) != 0;
  // A titled floating panel without the non-activating flag fails both tests and stays managed.
  if (level >= kStatusWindowLevel || (level >= kFloatingWindowLevel && (nonactivating || !titled))) {
    kind.override_redirect = true;
    // Focus is given only to windows that can be key and are not non-activating, from the
    // pop-up-menu level up to just below the screen-saver level.
    kind.takes_focus = can_become_key && !nonactivating && level >= kPopUpMenuWindowLevel &&
                       level < kScreenSaverWindowLevel;
    kind.titled = kind.closable = kind.minimizable = kind.resizable = false;
    if (level >= kPopUpMenuWindowLevel) {
      // A window at these levels is a menu, holding the pointer, only when it cannot take the
      // keyboard and sits below the screen-saver level.
      kind.menu = !kind.takes_focus && level < kScreenSaverWindowLevel;
      kind.type = kind.takes_focus ? "_NET_WM_WINDOW_TYPE_SPLASH" : "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    } else {
      kind.type = titled || level >= kStatusWindowLevel ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                                        : "_NET_WM_WINDOW_TYPE_NOTIFICATION";
    }
    return kind;
  }
  kind.takes_focus = can_become_key;
  kind.transient = is_sheet;
  kind.titled = titled;
  kind.closable = (style_mask & kClosableWindowMask) != 0;
  kind.minimizable = (style_mask & kMiniaturizableWindowMask) != 0;
  kind.resizable = (style_mask & kResizableWindowMask) != 0;
  // Sheets and modal-panel windows become modal dialogs, but titled and closable still come from
  // the mask.
  if (is_sheet || level == kModalPanelWindowLevel) {
    kind.type = "_NET_WM_WINDOW_TYPE_DIALOG";
    kind.modal = true;
    kind.minimizable = kind.resizable = false;
  }
  return kind;
}

}  // namespace platform::ui::x11
