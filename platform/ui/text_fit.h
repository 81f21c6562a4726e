// Whether a view's text can be read whole. A view that draws text lists each text it draws as a
// TextBox: the text, its font, the box it is laid out in and its rule for a text longer than
// the box. The same boxes place the text when it is drawn, so what the check measures is what
// the picture shows.
//
// A text is clipped when part of it falls outside its box or outside the part of the view that
// its window shows (a view running past its superview's edge is cut there). A text whose
// middle an ellipsis replaces is truncated, not clipped: the ellipsis says that something is
// left out.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/text.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

enum class TextWrap {
  SingleLine,      // one line per paragraph, centred vertically in the box
  LinesFromTop,    // one line per paragraph, from the box's top
  Wrap,            // lines broken at the box's width, from the box's top
  TruncateMiddle,  // one line, centred vertically; a long one loses its middle to an ellipsis
};

struct TextBox {
  std::string text;
  gfx::Font font;
  // In the view's points.
  Rect box;
  TextWrap wrap = TextWrap::SingleLine;
  gfx::TextAlign align = gfx::TextAlign::Left;
  // Points kept free at the box's left and right, and at its top for text laid out from there.
  double inset = 0;
  // Lines below the box can be scrolled into view (a text view with a scroll bar).
  bool scrolls = false;
};

// The layout a box gives its text: the width lines are held to and how.
gfx::TextLayout layout_of(const TextBox& box);

// The text's size laid out as the box lays it out; measured once per distinct box.
gfx::TextMetrics measure(const TextBox& box);

// Where the top-left corner of the text's layout box lies (y-up view points).
Point text_origin(const TextBox& box, const gfx::TextMetrics& metrics);

// Draws the text laid out as `box` says, on a y-up canvas in the view's points.
void draw_text_box(gfx::Canvas& canvas, const TextBox& box, const gfx::Colour& colour);

// Part of the text lies outside its box or outside `visible` (the view's shown part, in its
// points).
bool is_clipped(const TextBox& box, const Rect& visible);
bool is_truncated(const TextBox& box);

}  // namespace platform::ui
