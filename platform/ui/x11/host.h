// The X11 display host (display_host.h): one X window per framework window, showing the picture
// of its last write, placed at its frame, stacked and typed for the window manager by its
// level; X's pointer, keys, focus and close requests go back into the window's event paths.
// Internal to platform/ui; no X header leaks out of this folder.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/desktop_keys.h"
#include "platform/runloop.h"
#include "platform/ui/display_host.h"
#include "platform/ui/x11/display_connection.h"
#include "platform/ui/x11/input.h"
#include "platform/ui/x11/placement.h"
#include "platform/ui/x11/window_kind.h"
#include "platform/ui/x11/xim_context.h"

struct _XDisplay;
union _XEvent;

namespace platform::ui::x11 {

using XId = unsigned long;

class Host final : public DisplayHost {
 public:
  // Takes `display`, served on `loop`; nullptr with the reason on stderr when its default
  // visual cannot show the pictures (24-bit true colour).
  static std::unique_ptr<Host> create(_XDisplay* display, RunLoop& loop);
  ~Host() override;

  void window_written(Window& window, const gfx::Surface* picture) override;
  void window_gone(Window& window) override;
  // The display went away (an X I/O error): nothing is sent to it again, and the host is
  // dropped from the loop (display_loss.cpp).
  void display_lost();

 private:
  // What X has of one framework window.
  struct Shown {
    XId id = 0;
    XId pixmap = 0;
    PixelRect rect;
    bool mapped = false;
    bool key = false;
    std::optional<WindowKind> kind;
    XId transient_for = 0;
    std::string title;
    double alpha = 1;
    bool shaped = false;  // clear pixels cut out of the window
  };

  Host(_XDisplay* display, RunLoop& loop);
  Shown& create_window(Window& window, const WindowKind& kind, const PixelRect& rect);
  void apply_kind(Window& window, Shown& shown, const WindowKind& kind);
  // The style mask and modality as the window manager reads them.
  void apply_decorations(Shown& shown, const WindowKind& kind);
  void apply_title_and_alpha(const Window& window, Shown& shown);
  // Where nothing composites, the picture's clear pixels are cut out of the window.
  void apply_shape(Shown& shown, const gfx::Surface& picture);
  void apply_geometry(Shown& shown, const PixelRect& rect, bool resizable);
  void upload(Shown& shown, const gfx::Surface& picture);
  void hide(Shown& shown);
  // Unmapped, and withdrawn from the window manager's care.
  void withdraw(const Shown& shown);
  void focus_if_key(const Window& window, const Shown& shown);
  XId atom(const char* name);

  // Input (host_events.cpp).
  void serve_events();
  void dispatch(_XEvent& event);
  void on_button(Window& window, const _XEvent& event);
  void on_motion(Window& window, _XEvent& event);
  void on_key(Window& window, _XEvent& event);
  void on_configure(Window& window, const _XEvent& event);
  // Serves, from the loop, the events Xlib holds already.
  void serve_queued_later();
  // A sheet or alert the window manager minimised, and the window it holds, shown again.
  void keep_dialog_shown(const Window& window, const Shown& shown);
  bool iconic(XId id);
  // Whether the user's clicks and keys reach `window` now.
  bool takes_input(const Window& window) const;
  // Pop-up menus (menus.cpp): the pointer and keyboard grabbed while one shows, so a click
  // elsewhere or Escape reaches it; dismissed with nothing chosen.
  void grab_for_menu(const Shown& shown);
  void release_menu_grab(const Shown& shown);
  void dismiss_menus();
  void watch_for_display_loss();
  // The user's input method (host_xim.cpp): the key event a press types (nullopt for none; a
  // modifier key's change of the flags in `flags_changed` instead), and the caret of the
  // window's first responder told to its input context.
  std::optional<KeyEvent> typed_key(_XEvent& event, std::optional<std::uint64_t>& flags_changed);
  void report_caret(Window& window, XId id);
  void attach_input_method();
  // What the handling of an event changed, written and shown.
  void display_after_event(XId id);
  Window* window_of(XId id) const;
  int picture_height(XId id) const;

  _XDisplay* display_;
  RunLoop& loop_;
  RunLoop::SourceId source_ = 0;
  int screen_ = 0;
  XId root_ = 0;
  PixelRect main_screen_;
  std::map<Window*, Shown> shown_;
  std::map<XId, Window*> by_id_;
  ClickCounter clicks_;
  imk::ModifierKeys modifiers_;
  std::unique_ptr<XimContext> xim_;
  // Draining the queue again while a handler's nested loop already does is harmless, but an
  // event must not be waited for twice.
  bool drain_queued_ = false;
  bool lost_ = false;
  // The pop-up menu holding the pointer and keyboard; 0 when none.
  XId grabbing_menu_ = 0;
  struct MenuGrabs {
    bool pointer = false;
    bool keyboard = false;
    int tries = 0;
    RunLoop::SourceId retry = 0;
  };
  MenuGrabs menu_grabs_;
};

}  // namespace platform::ui::x11
