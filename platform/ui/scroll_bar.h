// The scroll bar of a view that scrolls its own content (a table's rows, a text view's lines):
// a light track along the view's right edge and a darker knob as long as the share of the
// content shown, placed where that share lies, so a person sees that more is hidden and where.
// Internal to platform/ui.
#pragma once

#include "platform/gfx/canvas.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

inline constexpr double kScrollBarWidth = 11;

struct ScrollBar {
  // The track, in the view's points (y up); it stands for a content of `content` points, of
  // which a track's length is shown at a time.
  Rect track;
  double content = 0;
  // How far down the content is shown: 0 at its top, 1 at its end.
  double position = 0;

  Rect knob() const;
  // The position that brings the knob's top edge to `top` (y up), held to 0..1.
  double position_for_knob_top(double top) const;
  void draw(gfx::Canvas& canvas) const;
};

}  // namespace platform::ui
