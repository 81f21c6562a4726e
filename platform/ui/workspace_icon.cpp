#include "platform/ui/workspace_icon.h"

#include <memory>
#include <optional>

#include "platform/gfx/canvas.h"
#include "platform/gfx/path.h"

namespace platform::ui {

namespace {

constexpr int kSide = 32;

// A window seen from the front: a rounded frame with a title bar, a blank pane and a small
// mark standing for the program inside, so any application reads as one at a glance.
std::shared_ptr<const gfx::Surface> draw_generic_icon() {
  std::optional<gfx::Surface> picture = gfx::Surface::create(kSide, kSide);
  if (!picture) return nullptr;
  {
    gfx::Canvas canvas(*picture);
    canvas.clear();
    const gfx::Rect frame{3, 4, kSide - 6, kSide - 7};
    const gfx::Colour edge{0.25, 0.30, 0.40, 1};
    canvas.fill(gfx::Path::rounded_rectangle(frame, 3), {0.93, 0.94, 0.96, 1});
    canvas.fill(gfx::Rect{frame.x, frame.y, frame.width, 6}, {0.35, 0.50, 0.75, 1});
    canvas.stroke(gfx::Path::rounded_rectangle(frame, 3), edge, 1.5);
    gfx::Path mark;
    mark.move_to({kSide / 2.0, 13});
    mark.line_to({kSide / 2.0 + 6, 19});
    mark.line_to({kSide / 2.0, 25});
    mark.line_to({kSide / 2.0 - 6, 19});
    mark.close();
    canvas.fill(mark, edge);
  }
  return std::make_shared<const gfx::Surface>(std::move(*picture));
}

}  // namespace

CellImage workspace_icon(const std::filesystem::path&) {
  static const std::shared_ptr<const gfx::Surface> picture = draw_generic_icon();
  return CellImage{kGenericApplicationIconName, picture};
}

}  // namespace platform::ui
