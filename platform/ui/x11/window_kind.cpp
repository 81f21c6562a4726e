#include "platform/ui/x11/window_kind.h"

#include "platform/ui/window.h"

namespace platform::ui::x11 {

WindowKind window_kind(int level, bool is_sheet, bool can_become_key) {
  WindowKind kind;
  if (level >= kStatusWindowLevel) {
    kind.override_redirect = true;
    kind.takes_focus = false;
    kind.type = level >= kPopUpMenuWindowLevel ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                                               : "_NET_WM_WINDOW_TYPE_UTILITY";
    return kind;
  }
  kind.takes_focus = can_become_key;
  kind.transient = is_sheet;
  if (is_sheet || level == kModalPanelWindowLevel) kind.type = "_NET_WM_WINDOW_TYPE_DIALOG";
  return kind;
}

}  // namespace platform::ui::x11
