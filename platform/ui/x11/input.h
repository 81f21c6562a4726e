// X input as the windows take it: pointer buttons and motion as mouse events in window points,
// key presses through the desktop keysym table (platform/desktop/desktop_keys.h) as key events.
// Pure: the host and its tests share it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop/desktop_keys.h"
#include "platform/ui/key_event.h"
#include "platform/ui/window.h"

namespace platform::ui::x11 {

// X reports every press alone; a second press soon after the first, close to it, is a double
// click.
class ClickCounter {
 public:
  static constexpr std::uint64_t kDoubleClickMs = 400;
  static constexpr int kSlopPixels = 4;
  // The click count of a press at `time_ms` (X server time) at pixel (x, y): 2 for the second
  // press of a double click, 1 otherwise (a third press starts again).
  int press(std::uint64_t time_ms, int x, int y);

 private:
  std::optional<std::uint64_t> last_time_;
  int last_x_ = 0;
  int last_y_ = 0;
  int last_count_ = 0;
};

// The mouse event of a press, release or motion at pixel (x, y) of a window `picture_height`
// pixels high, with the modifiers of `x_state`. Motion with the first button held drags.
MouseEvent mouse_event(MouseEventType type, int x, int y, int picture_height,
                       std::uint32_t x_state, int click_count = 1);
bool is_drag(std::uint32_t x_state);
// What one press of a wheel button scrolls (Window::handle_scroll's points): a notch up shows
// what is above. nullopt for the other buttons.
std::optional<double> wheel_scroll(unsigned int button);

// The key event of a press of `keysym` under `x_state`; nullopt for keys the table does not know
// (modifiers are reported through ModifierKeys::change).
std::optional<KeyEvent> key_event(const imk::ModifierKeys& modifiers, std::uint32_t keysym,
                                  std::uint32_t x_state);

}  // namespace platform::ui::x11
