/*
 * Turns X's raw pointer and key reports into framework events. It counts double clicks from each
 * press's time and place, reads a drag from the first button's state bit, and maps wheel buttons
 * to signed scroll amounts. Points go through window_point; modifiers and keysyms go through imk.
 */
#include "platform/ui/x11/input.h"

#include <cstdlib>

#include "platform/ui/window.h"
#include "platform/ui/x11/placement.h"

namespace platform::ui::x11 {
namespace {

// X's state bit for the first button held down; set during motion, it marks a drag.
constexpr std::uint32_t kXButton1Mask = 1u << 8;
// X reports a wheel's notches as presses of these buttons.
constexpr unsigned int kWheelUpButton = 4;
constexpr unsigned int kWheelDownButton = 5;

}  // namespace

int ClickCounter::press(std::uint64_t time_ms, int x, int y) {
  // Only a single click can be followed, so quick presses count 1, 2, 1, 2. The time_ms >= check
  // keeps an earlier time from wrapping the unsigned difference.
  const bool follows = last_time_ && last_count_ == 1 && time_ms >= *last_time_ &&
                       time_ms - *last_time_ <= kDoubleClickMs &&
                       std::abs(x - last_x_) <= kSlopPixels && std::abs(y - last_y_) <= kSlopPixels;
  last_count_ = follows ? 2 : 1;
  last_time_ = time_ms;
  last_x_ = x;
  last_y_ = y;
  return last_count_;
}

bool is_drag(std::uint32_t x_state) { return (x_state & kXButton1Mask) != 0; }

MouseEvent mouse_event(MouseEventType type, int x, int y, int picture_height,
                       std::uint32_t x_state, int click_count) {
  return MouseEvent{type, window_point(x, y, picture_height), click_count,
                    imk::state_flags(x_state)};
}

std::optional<KeyEvent> key_event(const imk::ModifierKeys& modifiers, std::uint32_t keysym,
                                  std::uint32_t x_state) {
  std::optional<imk::KeyStroke> stroke = modifiers.key_press(keysym, x_state);
  if (!stroke) return std::nullopt;
  return KeyEvent{stroke->key_code, stroke->modifier_flags, std::move(stroke->characters)};
}

std::optional<double> wheel_scroll(unsigned int button) {
  // Wheel up gives a positive amount and wheel down the same amount negated.
  if (button == kWheelUpButton) return kWheelNotchPoints;
  if (button == kWheelDownButton) return -kWheelNotchPoints;
  return std::nullopt;
}

}  // namespace platform::ui::x11
