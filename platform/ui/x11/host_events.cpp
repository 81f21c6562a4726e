// What the user does to the X windows, into the framework windows' event paths.
#include <cstdio>

#include "platform/ui/dialog_run.h"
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
  // Only the events there are now: handling them may queue more (a focus handed on, a window
  // shown again), and the loop must get its turn between batches, or a stop, a signal or the
  // control port would wait behind an endless stream of them.
  int left = XPending(display_);
  while (left-- > 0 && !lost_) {
    XEvent event;
    XNextEvent(display_, &event);
    if (xim_->filter(event)) continue;
    dispatch(event);
  }
  if (!lost_) serve_queued_later();
}

void Host::serve_queued_later() {
  // Events read while handling others sit in Xlib's queue, which the descriptor no longer
  // announces.
  if (drain_queued_ || XEventsQueued(display_, QueuedAlready) == 0) return;
  drain_queued_ = true;
  loop_.perform([this] {
    drain_queued_ = false;
    if (!lost_) serve_events();
  });
}

bool Host::takes_input(const Window& window) const {
  // A window whose sheet waits, and every window but the alert an application-modal run waits
  // for, take no clicks or keys.
  if (window.attached_sheet() != nullptr) return false;
  const Window* modal = DialogRun::waiting_dialog();
  return modal == nullptr || modal == &window || window.level() >= kPopUpMenuWindowLevel;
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
      if (shown.mapped) {
        focus_if_key(*window, shown);
        grab_for_menu(shown);
      } else {
        // Mapped by the window manager after the program hid it (a dialog answered at once).
        withdraw(shown);
      }
      XFlush(display_);
      return;
    case ButtonPress:
    case ButtonRelease:
      if (!takes_input(*window)) return;
      on_button(*window, event);
      // A click may have moved the caret, or given the keyboard to another text.
      if (window_of(id) == window) report_caret(*window, id);
      break;
    case MotionNotify:
      if (!takes_input(*window)) return;
      on_motion(*window, event);
      break;
    case KeyPress:
    case KeyRelease:
      if (!takes_input(*window)) return;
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
        // Only a window still shown becomes key: the focus may arrive after the program hid
        // the window (a dialog answered at once), and must not show it again.
        if (!shown.mapped || !window->is_visible()) return;
        if (window->can_become_key() && !window->is_key()) window->make_key_and_order_front();
        report_caret(*window, id);
      } else {
        window->resign_key();
        // The user went elsewhere: an open menu closes with nothing chosen.
        dismiss_menus();
      }
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) != atom("WM_DELETE_WINDOW")) return;
      window->perform_close();
      break;
    case ConfigureNotify:
      on_configure(*window, event);
      break;
    case PropertyNotify:
      if (event.xproperty.atom == atom("WM_STATE")) keep_dialog_shown(*window, shown);
      return;
    default:
      return;
  }
  display_after_event(id);
}

void Host::keep_dialog_shown(const Window& window, const Shown& shown) {
  // A dialog that holds its window is never minimised, nor is the window it holds (some window
  // managers offer it whatever the Motif hints say): asked to map again, both come back.
  const bool holds = (shown.kind && shown.kind->modal) || window.attached_sheet() != nullptr;
  if (!holds || !shown.mapped || !iconic(shown.id)) return;
  XMapWindow(display_, shown.id);
  if (Window* parent = window.sheet_parent()) {
    auto found = shown_.find(parent);
    if (found != shown_.end() && found->second.mapped) XMapWindow(display_, found->second.id);
  }
  if (Window* sheet = window.attached_sheet()) {
    auto found = shown_.find(sheet);
    if (found != shown_.end() && found->second.mapped) XMapWindow(display_, found->second.id);
  }
  XFlush(display_);
}

bool Host::iconic(XId id) {
  const Atom wm_state = atom("WM_STATE");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool result = false;
  if (XGetWindowProperty(display_, id, wm_state, 0, 1, False, wm_state, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    result = *reinterpret_cast<long*>(data) == IconicState;
  }
  if (data != nullptr) XFree(data);
  return result;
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
