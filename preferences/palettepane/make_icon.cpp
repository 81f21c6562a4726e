// Draws the pane's toolbar icon at build time: a small dark candidate bar with three light
// marks on a tile. Usage: kep-palette-icon OUT.png
#include "preferences/panekit/icon_tool.h"
#include "platform/gfx/path.h"

int main(int argc, char** argv) {
  return panekit::write_icon(argc, argv, [](platform::gfx::Canvas& canvas) {
    constexpr int kSide = panekit::kIconSide;
    canvas.fill(platform::gfx::Rect{2, 2, kSide - 4, kSide - 4}, {0.85, 0.55, 0.15, 1});
    canvas.stroke(platform::gfx::Rect{2, 2, kSide - 4, kSide - 4}, {0.55, 0.30, 0.05, 1}, 1.5);
    const auto bar = platform::gfx::Path::rounded_rectangle({5, 11, kSide - 10, 10}, 3);
    canvas.fill(bar, {0.1, 0.1, 0.1, 0.9});
    for (double x : {8.0, 14.0, 20.0}) canvas.fill(platform::gfx::Rect{x, 14, 4, 4}, {1, 1, 1, 1});
  });
}
