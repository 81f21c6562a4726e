/*
 * Converts between framework points and X pixels by flipping y against a height, turns X's
 * monitors into screens measured from the main one, and writes screens out as the text that
 * parse_screens reads back.
 */
#include "platform/ui/x11/placement.h"

#include <cmath>
#include <cstdio>

namespace platform::ui::x11 {
namespace {

// %.17g keeps enough digits for a double to read back as the same value, so screens survive the
// text round trip.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

// The width and height round up and the left edge rounds down, so every partly covered pixel is
// inside. For frame {10.5, 20.25, 99.5, 30.1} on an 800-high main screen, this gives left 10,
// width 100, height 31 and top floor(800 - 50.35) = 749.
PixelRect x_rect_for_frame(const Rect& frame, const PixelRect& main_screen) {
  const int width = static_cast<int>(std::ceil(frame.width));
  const int height = static_cast<int>(std::ceil(frame.height));
  const int left = static_cast<int>(std::floor(frame.x));
  // The frame's top edge, counted down from the main screen's top.
  const int top = static_cast<int>(std::floor(main_screen.height - (frame.y + frame.height)));
  return PixelRect{main_screen.x + left, main_screen.y + top, width, height};
}

// Pixel row y of a picture 140 high is point y 140 - y, so row 0 is the top edge at 140.
Point window_point(int x, int y, int picture_height) {
  return Point{static_cast<double>(x), static_cast<double>(picture_height - y)};
}

std::vector<Screen> screens_for_monitors(const std::vector<PixelRect>& monitors,
                                         std::size_t main) {
  if (monitors.empty()) return {};
  if (main >= monitors.size()) main = 0;
  const PixelRect& origin = monitors[main];
  // A 1024x768 monitor at (0, 0) beside a main 1280x800 one at (1024, 100) lands at x = -1024 and
  // y = 900 - 768 = 132.
  auto framework_rect = [&](const PixelRect& monitor) {
    return Rect{static_cast<double>(monitor.x - origin.x),
                static_cast<double>(origin.y + origin.height - (monitor.y + monitor.height)),
                static_cast<double>(monitor.width), static_cast<double>(monitor.height)};
  };
  std::vector<Screen> screens;
  screens.push_back(Screen{framework_rect(origin), framework_rect(origin)});
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (i == main) continue;
    const Rect frame = framework_rect(monitors[i]);
    screens.push_back(Screen{frame, frame});
  }
  return screens;
}

std::string screens_value(const std::vector<Screen>& screens) {
  auto rect_value = [](const Rect& rect) {
    return number(rect.x) + ',' + number(rect.y) + ',' + number(rect.width) + ',' +
           number(rect.height);
  };
  std::string value;
  for (const Screen& screen : screens) {
    if (!value.empty()) value += ';';
    // Each screen gives eight numbers, its frame then its visible frame, and the screens are
    // joined by ';'.
    value += rect_value(screen.frame) + ',' + rect_value(screen.visible_frame);
  }
  return value;
}

}  // namespace platform::ui::x11
