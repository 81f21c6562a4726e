// The display host's side of the user's input method: what a key press types through the
// window's input context, and where the caret is.
#include <cmath>
#include <optional>

#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/host.h"

#include <X11/Xlib.h>

namespace platform::ui::x11 {
namespace {

// Text a field may take as typed: no control characters.
bool is_text(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace

void Host::attach_input_method() {
  xim_ = std::make_unique<XimContext>(display_);
  // The composition shows in the window's first responder, as its own text does.
  xim_->set_marked_handler([this](XId id, const std::string& marked) {
    Window* window = window_of(id);
    if (window == nullptr) return;
    if (View* responder = window->first_responder()) responder->set_marked_text(marked);
    display_after_event(id);
  });
}

std::optional<KeyEvent> Host::typed_key(XEvent& event,
                                        std::optional<std::uint64_t>& flags_changed) {
  const XimContext::Typed typed = xim_->lookup(event);
  const bool released = event.type == KeyRelease;
  if (typed.keysym != 0) {
    if (std::optional<imk::FlagsChange> change =
            modifiers_.change(typed.keysym, event.xkey.state, released)) {
      flags_changed = change->modifier_flags;
      return std::nullopt;
    }
  }
  if (released) return std::nullopt;
  std::optional<KeyEvent> key =
      typed.keysym != 0 ? key_event(modifiers_, typed.keysym, event.xkey.state) : std::nullopt;
  // Text the keysym table does not know (a Unicode keysym, a dead key's composition) or the
  // input method committed comes as characters without a key of their own.
  if (!key && is_text(typed.text)) key = KeyEvent{kNoKeyCode, 0, typed.text};
  return key;
}

void Host::report_caret(Window& window, XId id) {
  const View* responder = window.first_responder();
  if (responder == nullptr) return;
  // Under the caret; for a view that shows none, its bottom left, a little in, where its text
  // starts.
  const std::optional<Rect> caret = responder->caret_rect();
  const Point spot = responder->convert_to_window(caret ? Point{caret->x, caret->y} : Point{2, 0});
  xim_->set_spot(id, static_cast<int>(std::lround(spot.x)),
                 picture_height(id) - static_cast<int>(std::lround(spot.y)));
}

}  // namespace platform::ui::x11
