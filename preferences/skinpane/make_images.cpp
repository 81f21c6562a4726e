// Draws the pane's pictures at build time: the toolbar icon (a candidate bar on a painted tile)
// and the mark of the chosen skin's row (a tick). Usage: kep-skinpane-images OUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "platform/gfx/canvas.h"
#include "platform/gfx/path.h"
#include "platform/gfx/surface.h"
#include "platform/tool_usage.h"

namespace {

namespace gfx = platform::gfx;

// Paints a `side` by `side` picture and writes it as PNG; false when the surface cannot be made or
// the file cannot be written, with the reason on stderr for a failed write.
bool draw(const std::filesystem::path& path, int side, const std::function<void(gfx::Canvas&)>& paint) {
  auto picture = gfx::Surface::create(side, side);
  if (!picture) return false;
  {
    gfx::Canvas canvas(*picture);
    paint(canvas);
  }
  std::error_code error;
  if (picture->write_png(path, error)) return true;
  std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.message().c_str());
  return false;
}

void paint_icon(gfx::Canvas& canvas) {
  // On the 32-pixel tile: a frame inset 2 on each side (2 + 28 = 30), a bar from x 5 to 27, and
  // three 4-pixel squares at x 8, 14 and 20, set from y 14 to 18 within the bar's 11 to 21.
  canvas.fill(gfx::Rect{2, 2, 28, 28}, {0.55, 0.25, 0.65, 1});
  canvas.stroke(gfx::Rect{2, 2, 28, 28}, {0.30, 0.10, 0.40, 1}, 1.5);
  canvas.fill(gfx::Rect{5, 11, 22, 10}, {1, 0.85, 0.35, 1});
  for (double x : {8.0, 14.0, 20.0}) canvas.fill(gfx::Rect{x, 14, 4, 4}, {0.30, 0.10, 0.40, 1});
}

void paint_tick(gfx::Canvas& canvas) {
  gfx::Path tick;
  // On a 16-pixel square: down from (3, 9) to (7, 13), then up to (13, 4).
  tick.move_to({3, 9});
  tick.line_to({7, 13});
  tick.line_to({13, 4});
  canvas.stroke(tick, {0.15, 0.55, 0.20, 1}, 2.5);
}

}  // namespace

int main(int argc, char** argv) {
  if (kep_tool::asks_for_help(argc, argv)) {
    return kep_tool::help(std::string("usage: ") + argv[0] + " OUT_FOLDER\nDraws the skin pane's toolbar icon and row mark into OUT_FOLDER.\n");
  }
  if (argc != 2) {
    // Any count other than one argument exits with 2.
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  // The error is ignored: a folder that could not be made shows up as a failed write below.
  std::filesystem::create_directories(folder, error);
  // && stops at the first failure, so the tick is not drawn when the icon cannot be written.
  const bool drawn = draw(folder / "SkinDaruz.png", 32, paint_icon) && draw(folder / "KEPDict.png", 16, paint_tick);
  return drawn ? 0 : 1;
}
