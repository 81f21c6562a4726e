/*
 * Places and paints a scroll bar's knob: knob() sizes it from the ratio of track to content and
 * places it by `position`, position_for_knob_top turns a dragged knob's top back into a position,
 * and draw paints the track and then the knob.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>

#include "platform/ui/control_drawing.h"

namespace platform::ui {
namespace {

// A knob stays long enough to be seen and grabbed, however long the content.
constexpr double kMinKnob = 16;

}  // namespace

Rect ScrollBar::knob() const {
  // For example, a track of 100 and content of 400 give 25; content no longer than the track gives
  // a full-length knob.
  const double shown = content > track.height ? track.height * track.height / content : track.height;
  const double length = std::min(track.height, std::max(kMinKnob, shown));
  // Position 0 puts the knob's top at the track's top, and 1 puts its bottom at the track's
  // bottom.
  const double top = track.y + track.height - (track.height - length) * position;
  return Rect{track.x, top - length, track.width, length};
}

double ScrollBar::position_for_knob_top(double top) const {
  const Rect at_top = knob();
  const double travel = track.height - at_top.height;
  // A knob that fills the track has no travel; returning 0 avoids dividing by zero.
  if (travel <= 0) return 0;
  return std::clamp((track.y + track.height - top) / travel, 0.0, 1.0);
}

void ScrollBar::draw(gfx::Canvas& canvas) const {
  if (track.width < 1 || track.height < 1) return;
  canvas.fill(track, look::kBezel);
  const Rect at = knob();
  canvas.fill(Rect{at.x + 2, at.y + 1, at.width - 4, at.height - 2}, look::kBorder);
}

}  // namespace platform::ui
