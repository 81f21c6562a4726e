// Between the framework's coordinates (points, origin at the bottom left of the main screen, y
// up) and X's (pixels, origin at the top left of the root window, y down). One point is one
// pixel. Pure arithmetic: the host and its tests share it.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/geometry.h"
#include "platform/ui/screens.h"

namespace platform::ui::x11 {

// Rectangles in X pixels, origin top left.
using PixelRect = gfx::IntRect;

// Where a window of `frame` goes on X, `main_screen` being the main screen's rectangle there:
// partly covered pixels count, as in the window's picture.
PixelRect x_rect_for_frame(const Rect& frame, const PixelRect& main_screen);

// The window point of pixel (x, y) of a window `picture_height` pixels high.
Point window_point(int x, int y, int picture_height);

// The screens of X's monitors, `main` first (an index into `monitors`; another one when it is out
// of range), each in the framework's coordinates; their whole frames are visible.
std::vector<Screen> screens_for_monitors(const std::vector<PixelRect>& monitors,
                                         std::size_t main);

// The KEP_SCREENS value describing `screens` (screens.h parses it back).
std::string screens_value(const std::vector<Screen>& screens);

}  // namespace platform::ui::x11
