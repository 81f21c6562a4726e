// Pop-up menus on the display: while one shows it holds the pointer and the keyboard, so a
// click anywhere else (another application's window included) and Escape reach it and close it
// with nothing chosen, as does the program's window losing the focus.
#include <chrono>

#include "platform/ui/window.h"
#include "platform/ui/x11/host.h"

#include <X11/Xlib.h>

namespace platform::ui::x11 {
namespace {

constexpr const char* kEscape = "\x1b";
// The window manager may hold the pointer a moment longer for the click that opened the menu:
// the grab is tried again meanwhile, for about a second.
constexpr std::chrono::milliseconds kGrabRetry{20};
constexpr int kGrabTries = 50;

bool is_menu(const std::optional<WindowKind>& kind) { return kind && kind->menu; }

}  // namespace

void Host::grab_for_menu(const Shown& shown) {
  if (!is_menu(shown.kind) || !shown.mapped) return;
  if (grabbing_menu_ != shown.id) {
    grabbing_menu_ = shown.id;
    menu_grabs_ = MenuGrabs{};
  }
  if (!menu_grabs_.pointer) {
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    menu_grabs_.pointer = XGrabPointer(display_, shown.id, False, mask, GrabModeAsync,
                                       GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  }
  if (!menu_grabs_.keyboard) {
    menu_grabs_.keyboard = XGrabKeyboard(display_, shown.id, False, GrabModeAsync, GrabModeAsync,
                                         CurrentTime) == GrabSuccess;
  }
  XFlush(display_);
  if ((menu_grabs_.pointer && menu_grabs_.keyboard) || ++menu_grabs_.tries >= kGrabTries) return;
  const XId id = shown.id;
  loop_.cancel_timer(menu_grabs_.retry);
  menu_grabs_.retry = loop_.add_timer(kGrabRetry, [this, id] {
    menu_grabs_.retry = 0;
    if (lost_ || grabbing_menu_ != id) return;
    if (Window* menu = window_of(id)) grab_for_menu(shown_.at(menu));
  });
}

void Host::release_menu_grab(const Shown& shown) {
  if (grabbing_menu_ == 0 || grabbing_menu_ != shown.id) return;
  loop_.cancel_timer(menu_grabs_.retry);
  if (menu_grabs_.keyboard) XUngrabKeyboard(display_, CurrentTime);
  if (menu_grabs_.pointer) XUngrabPointer(display_, CurrentTime);
  grabbing_menu_ = 0;
  menu_grabs_ = MenuGrabs{};
  XFlush(display_);
}

void Host::dismiss_menus() {
  std::vector<XId> menus;
  for (const auto& [window, shown] : shown_) {
    if (shown.mapped && is_menu(shown.kind)) menus.push_back(shown.id);
  }
  // A menu takes Escape as the user's "nothing"; closing may remove windows, so each is looked
  // up again.
  for (XId id : menus) {
    if (Window* menu = window_of(id)) menu->key_down(kEscape);
  }
}

}  // namespace platform::ui::x11
