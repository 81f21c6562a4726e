// What the user does to the X windows, into the framework windows' event paths.
#include <cstdio>

#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"
#include "platform/ui/x11/host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::ui::x11 {

Window* Host::window_of(XId id) const {
  auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second;
}

int Host::picture_height(XId id) const {
  Window* window = window_of(id);
  return window == nullptr ? 0 : shown_.at(window).rect.height;
}

void Host::serve_events() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (xim_->filter(event)) continue;
    dispatch(event);
  }
}

void Host::dispatch(XEvent& event) {
  const XId id = event.xany.window;
  Window* window = window_of(id);
  if (window == nullptr) return;
  Shown& shown = shown_.at(window);
  switch (event.type) {
    case Expose:
      if (shown.pixmap != 0) {
        XCopyArea(display_, shown.pixmap, shown.id, DefaultGC(display_, screen_),
                  event.xexpose.x, event.xexpose.y, static_cast<unsigned>(event.xexpose.width),
                  static_cast<unsigned>(event.xexpose.height), event.xexpose.x,
                  event.xexpose.y);
        XFlush(display_);
      }
      return;
    case MapNotify:
      focus_if_key(*window, shown);
      XFlush(display_);
      return;
    case ButtonPress:
    case ButtonRelease:
      on_button(*window, event);
      break;
    case MotionNotify:
      on_motion(*window, event);
      break;
    case KeyPress:
    case KeyRelease:
      on_key(*window, event);
      break;
    case FocusIn:
    case FocusOut:
      // The pointer's passing focus is not the window's.
      if (event.xfocus.detail == NotifyPointer || event.xfocus.mode == NotifyGrab ||
          event.xfocus.mode == NotifyUngrab) {
        return;
      }
      xim_->focus(id, event.type == FocusIn);
      if (event.type == FocusIn) {
        if (window->can_become_key() && !window->is_key()) window->make_key_and_order_front();
        report_caret(*window, id);
      } else {
        window->resign_key();
      }
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) != atom("WM_DELETE_WINDOW")) return;
      window->perform_close();
      break;
    case ConfigureNotify:
      on_configure(*window, event);
      break;
    default:
      return;
  }
  display_after_event(id);
}

void Host::on_button(Window& window, const XEvent& event) {
  const XButtonEvent& button = event.xbutton;
  const int height = picture_height(button.window);
  if (std::optional<double> scroll = wheel_scroll(button.button)) {
    if (event.type == ButtonPress) window.handle_scroll(window_point(button.x, button.y, height), *scroll);
    return;
  }
  // Only the first button clicks.
  if (button.button != Button1) return;
  if (event.type == ButtonPress) {
    const int count = clicks_.press(button.time, button.x, button.y);
    window.handle_mouse(mouse_event(MouseEventType::Down, button.x, button.y, height,
                                    button.state, count));
  } else {
    window.handle_mouse(mouse_event(MouseEventType::Up, button.x, button.y, height,
                                    button.state));
  }
}

void Host::on_motion(Window& window, XEvent& event) {
  // Only the latest of the motions queued for the window counts.
  while (XCheckTypedWindowEvent(display_, event.xmotion.window, MotionNotify, &event)) {
  }
  const XMotionEvent& motion = event.xmotion;
  const MouseEventType type = is_drag(motion.state) ? MouseEventType::Dragged
                                                    : MouseEventType::Moved;
  window.handle_mouse(mouse_event(type, motion.x, motion.y, picture_height(motion.window),
                                  motion.state));
}

void Host::on_key(Window& window, XEvent& event) {
  std::optional<std::uint64_t> flags_changed;
  const std::optional<KeyEvent> key = typed_key(event, flags_changed);
  if (flags_changed) {
    window.handle_flags_changed(*flags_changed);
    return;
  }
  if (!key) return;
  const XId id = event.xkey.window;
  window.handle_key(*key);
  if (window_of(id) == &window) report_caret(window, id);
}

void Host::on_configure(Window& window, const XEvent& event) {
  // Only the window manager's own report (sent, in root coordinates) says where the user put
  // the window; the others are relative to its frame.
  const XConfigureEvent& configure = event.xconfigure;
  if (!configure.send_event) return;
  Shown& shown = shown_.at(&window);
  if (configure.x == shown.rect.x && configure.y == shown.rect.y) return;
  shown.rect.x = configure.x;
  shown.rect.y = configure.y;
  window.set_frame_origin(Point{
      static_cast<double>(configure.x - main_screen_.x),
      static_cast<double>(main_screen_.height - (configure.y - main_screen_.y) - shown.rect.height)});
}

void Host::display_after_event(XId id) {
  // The handler may have destroyed the window.
  Window* window = window_of(id);
  if (window == nullptr) return;
  if (WindowRegistry* registry = window->registry()) {
    registry->display_changed_windows();
    return;
  }
  std::error_code error;
  if (!window->display_if_needed(error)) {
    std::fprintf(stderr, "window %s/%s not written: %s\n", window->program().c_str(),
                 window->name().c_str(), error.message().c_str());
  }
}

}  // namespace platform::ui::x11
