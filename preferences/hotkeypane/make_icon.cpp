// Draws the pane's toolbar icon at build time: a key cap with the Command sign's loops on a
// tile, for a key pressed with modifiers. Usage: kep-hotkey-icon OUT.png
#include "preferences/panekit/icon_tool.h"

int main(int argc, char** argv) {
  return panekit::write_icon(argc, argv, [](platform::gfx::Canvas& canvas) {
    constexpr int kSide = panekit::kIconSide;
    constexpr platform::gfx::Colour kInk{0.35, 0.20, 0.05, 1};
    canvas.fill(platform::gfx::Rect{2, 2, kSide - 4, kSide - 4}, {0.90, 0.55, 0.15, 1});
    canvas.stroke(platform::gfx::Rect{2, 2, kSide - 4, kSide - 4}, kInk, 1.5);
    canvas.fill(platform::gfx::Path::rounded_rectangle({7, 7, 18, 18}, 3), {1, 1, 1, 1});
    canvas.stroke(platform::gfx::Path::rounded_rectangle({7, 7, 18, 18}, 3), kInk, 1);
    // Four loops at the corners of a small square, joined by its sides.
    constexpr double kLoop = 2.2;
    for (double x : {12.5, 19.5}) {
      for (double y : {12.5, 19.5}) {
        platform::gfx::Path loop;
        loop.arc({x, y}, kLoop, 0, 6.2832);
        canvas.stroke(loop, kInk, 1.2);
      }
    }
    canvas.stroke(platform::gfx::Rect{12.5, 12.5, 7, 7}, kInk, 1.2);
  });
}
