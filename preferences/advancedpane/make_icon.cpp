// Draws the pane's toolbar icon at build time: a slider panel, three tracks with their knobs
// set at different places, for settings finer than the other panes'. Usage:
// kep-advanced-icon OUT.png
#include "preferences/panekit/icon_tool.h"

int main(int argc, char** argv) {
  return panekit::write_icon(argc, argv, [](platform::gfx::Canvas& canvas) {
    constexpr int kSide = panekit::kIconSide;
    const platform::gfx::Colour edge{0.20, 0.22, 0.28, 1};
    canvas.fill(platform::gfx::Rect{2, 2, kSide - 4, kSide - 4}, {0.55, 0.58, 0.65, 1});
    canvas.stroke(platform::gfx::Rect{2, 2, kSide - 4, kSide - 4}, edge, 1.5);
    const double knobs[] = {10, 21, 14};
    for (int track = 0; track < 3; ++track) {
      const double y = 9 + 7 * track;
      canvas.line({6, y}, {kSide - 6, y}, {1, 1, 1, 1}, 2);
      canvas.fill(platform::gfx::Rect{knobs[track] - 2.5, y - 3, 5, 6}, edge);
    }
  });
}
