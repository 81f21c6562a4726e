/*
 * Draws the plain look the controls share on a y-up canvas: bezels, check box and radio button
 * marks, text placed in a box, and text being edited with its selection and caret. Check boxes and
 * radio buttons put a 12-point box 1 point in from the left, and title_rect_after_box places every
 * title after it. The editing helpers split the editor's text on '\n' by byte offsets, and
 * editing_lines, caret_rect and caret_scroll agree that a caret on a '\n' byte belongs to the line
 * that byte ends.
 */
#include "platform/ui/control_drawing.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "platform/gfx/path.h"
#include "platform/ui/controls.h"

namespace platform::ui::look {
namespace {

constexpr double kCheckSide = 12;
constexpr double kCheckTitleGap = 6;

// Align::Left, and any value outside the enum, reach the return after the switch.
gfx::TextAlign text_align(Align align) {
  switch (align) {
    case Align::Centre: return gfx::TextAlign::Centre;
    case Align::Right: return gfx::TextAlign::Right;
    case Align::Left: break;
  }
  return gfx::TextAlign::Left;
}

// A check box's or radio button's title, after its box.
void title_after_box(gfx::Canvas& canvas, const Rect& rect, std::string_view title,
                     bool enabled) {
  text_in_box(canvas, title, system_font(), title_rect_after_box(rect), Align::Left,
              enabled ? kText : kDisabledText);
}

}  // namespace

void bezel(gfx::Canvas& canvas, const Rect& rect, bool pressed, bool rounded) {
  // A rect under 1 point either way is skipped, since its inset border rect would have negative
  // size.
  if (rect.width < 1 || rect.height < 1) return;
  // Half a point in, so the 1-point border lies on whole pixels.
  const Rect inner{rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1};
  const gfx::Colour& fill = pressed ? kBezelPressed : kBezel;
  // When rounded, the 4-point-radius outline is both filled and stroked, so the fill stays inside
  // the corners; when square, the whole rect is filled and only the border is inset.
  if (rounded) {
    const gfx::Path outline = gfx::Path::rounded_rectangle(inner, 4);
    canvas.fill(outline, fill);
    canvas.stroke(outline, kBorder, 1);
  } else {
    canvas.fill(rect, fill);
    canvas.stroke(inner, kBorder, 1);
  }
}

void menu_arrow(gfx::Canvas& canvas, gfx::Point centre) {
  gfx::Path arrow;
  // On the y-up canvas the base is 2 points above the centre and the apex 3 below it, an
  // 8-point-wide triangle that points down.
  arrow.move_to(gfx::Point{centre.x - 4, centre.y + 2});
  arrow.line_to(gfx::Point{centre.x + 4, centre.y + 2});
  arrow.line_to(gfx::Point{centre.x, centre.y - 3});
  arrow.close();
  canvas.fill(arrow, kText);
}

Rect title_rect_after_box(const Rect& rect) {
  // The title starts past the 1-point margin, the 12-point box and the 6-point gap: a rect at x 10
  // and 100 wide gives a title at x 29 and 81 wide, and a rect narrower than 19 points gives width
  // 0.
  const double text_x = rect.x + 1 + kCheckSide + kCheckTitleGap;
  return Rect{text_x, rect.y, std::max(0.0, rect.x + rect.width - text_x), rect.height};
}

TextBox single_line_box(std::string text, const gfx::Font& font, const Rect& box, Align align,
                        double inset) {
  TextBox placed;
  placed.text = std::move(text);
  placed.font = font;
  placed.box = box;
  placed.align = text_align(align);
  placed.inset = inset;
  return placed;
}

void text_in_box(gfx::Canvas& canvas, std::string_view text, const gfx::Font& font,
                 const Rect& box, Align align, const gfx::Colour& colour, double inset) {
  if (text.empty()) return;
  draw_text_box(canvas, single_line_box(std::string(text), font, box, align, inset), colour);
}

void check_box(gfx::Canvas& canvas, const Rect& rect, std::string_view title, bool on,
               bool enabled, bool highlighted) {
  // Floored so the box sits on whole points: height 20 gives an offset of 4, and height 17 gives
  // floor(2.5) = 2.
  const Rect box{rect.x + 1, rect.y + std::floor((rect.height - kCheckSide) / 2), kCheckSide,
                 kCheckSide};
  bezel(canvas, box, highlighted, false);
  if (on) {
    // The tick runs from the left down to its lowest point (y + 3 on the y-up canvas) and up to
    // the top right, in two 2-point strokes.
    const gfx::Point start{box.x + 3, box.y + 6};
    const gfx::Point bottom{box.x + 5, box.y + 3};
    const gfx::Point end{box.x + 9.5, box.y + 9.5};
    canvas.line(start, bottom, kText, 2);
    canvas.line(bottom, end, kText, 2);
  }
  title_after_box(canvas, rect, title, enabled);
}

void radio_button(gfx::Canvas& canvas, const Rect& rect, std::string_view title, bool on,
                  bool enabled, bool highlighted) {
  const Rect box{rect.x + 1, rect.y + std::floor((rect.height - kCheckSide) / 2), kCheckSide,
                 kCheckSide};
  // An 11-point square half a point in, with corner radius 5.5, is a full circle whose border lies
  // on whole pixels, as in bezel.
  const gfx::Path circle = gfx::Path::rounded_rectangle(
      Rect{box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1}, (kCheckSide - 1) / 2);
  canvas.fill(circle, highlighted ? kBezelPressed : kBezel);
  canvas.stroke(circle, kBorder, 1);
  if (on) {
    // The 5-point dot spans 3.5 to 8.5, so it is centred on the box's centre at 6.
    canvas.fill(gfx::Path::rounded_rectangle(Rect{box.x + 3.5, box.y + 3.5, 5, 5}, 2.5), kText);
  }
  title_after_box(canvas, rect, title, enabled);
}

void text_field_frame(gfx::Canvas& canvas, const Rect& rect) {
  if (rect.width < 1 || rect.height < 1) return;
  canvas.fill(rect, kWhite);
  canvas.stroke(Rect{rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1}, kBorder, 1);
}

double line_height(const gfx::Font& font) { return gfx::measure("Ag", font).height; }

void editing_lines(gfx::Canvas& canvas, const TextEditor& editor, const gfx::Font& font,
                   Point top_left, double height, const gfx::Colour& colour, bool caret) {
  const std::string& text = editor.text();
  const std::size_t selected_from = editor.selection_start_byte();
  const std::size_t selected_to = editor.selection_end_byte();
  const auto width_of = [&](std::size_t from, std::size_t to) {
    return to > from ? gfx::measure(std::string_view(text).substr(from, to - from), font).width
                     : 0.0;
  };
  double top = top_left.y;
  // Each pass handles one line and then moves top down by `height`; the loop stops after the line
  // that reaches the text's end, so a text ending in '\n' gets a last, empty line.
  for (std::size_t start = 0;; top -= height) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t from = std::clamp(selected_from, start, end);
    const std::size_t to = std::clamp(selected_to, start, end);
    // A selection crossing the line break shows a little of it.
    const double past_end = selected_to > end && selected_from <= end && end < text.size() ? 4 : 0;
    if (to > from || past_end > 0) {
      const double x = top_left.x + width_of(start, from);
      canvas.fill(Rect{x, top - height, width_of(from, to) + past_end, height}, kTextSelection);
    }
    if (end > start) {
      gfx::draw_text(canvas, std::string_view(text).substr(start, end - start), font,
                     gfx::Point{top_left.x, top}, colour);
    }
    const std::size_t at = editor.caret_byte();
    // Drawn only when nothing is selected. A caret at a '\n' byte is at this line's end, and one
    // just after it is at the next line's start, so at most one line draws it.
    if (caret && selected_from == selected_to && at >= start && at <= end) {
      // Floored and then moved half a point in, so the 1-point line covers one pixel column.
      const double x = std::floor(top_left.x + width_of(start, at)) + 0.5;
      canvas.line(gfx::Point{x, top}, gfx::Point{x, top - height}, kText, 1);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
}

void editing_line_in_box(gfx::Canvas& canvas, const TextEditor& editor, const gfx::Font& font,
                         const Rect& box, const gfx::Colour& colour, double inset,
                         double scroll) {
  const double height = line_height(font);
  canvas.save();
  canvas.clip(Rect{box.x + 1, box.y, std::max(0.0, box.width - 2), box.height});
  editing_lines(canvas, editor, font,
                Point{box.x + inset - scroll, box.y + (box.height + height) / 2}, height, colour,
                true);
  canvas.restore();
}

Rect caret_rect(const TextEditor& editor, const gfx::Font& font, Point top_left,
                double line_height) {
  const std::string_view text = editor.text();
  const std::size_t caret = editor.caret_byte();
  std::size_t start = 0;
  double top = top_left.y;
  // Steps past each '\n' that lies before the caret; npos exceeds any caret, so the loop stops at
  // the last line. A caret on a '\n' byte stays on the line it ends.
  for (std::size_t end = text.find('\n'); end < caret; end = text.find('\n', start)) {
    start = end + 1;
    top -= line_height;
  }
  const double x =
      top_left.x + (caret > start ? gfx::measure(text.substr(start, caret - start), font).width : 0.0);
  return Rect{x, top - line_height, 0, line_height};
}

double caret_scroll(const TextEditor& editor, const gfx::Font& font, double room,
                    double scroll) {
  const std::string_view text = editor.text();
  const std::size_t caret = editor.caret_byte();
  double widest = 0;
  double caret_x = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (!line.empty()) widest = std::max(widest, gfx::measure(line, font).width);
    if (caret > start && caret <= end) {
      caret_x = gfx::measure(text.substr(start, caret - start), font).width;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  // The caret is a line one point wide after the character before it.
  constexpr double kCaretWidth = 1;
  if (caret_x < scroll) scroll = caret_x;
  if (caret_x + kCaretWidth > scroll + room) scroll = caret_x + kCaretWidth - room;
  // The largest scroll shows the widest line's end plus the caret, 201 in that example; when
  // everything fits, the range collapses to 0.
  return std::clamp(scroll, 0.0, std::max(0.0, widest + kCaretWidth - room));
}

std::size_t character_at(std::string_view line, const gfx::Font& font, double x) {
  // The boundaries between characters; the width up to one grows with it, so a click is found
  // by halving rather than by measuring every prefix of a long line.
  std::vector<std::size_t> boundaries{0};
  for (std::size_t at = 1; at <= line.size(); ++at) {
    // A boundary goes before each byte that is not a UTF-8 continuation byte (10xxxxxx), plus one
    // at the end, so an index into boundaries counts characters.
    if (at == line.size() || (static_cast<unsigned char>(line[at]) & 0xc0) != 0x80) {
      boundaries.push_back(at);
    }
  }
  const auto width_to = [&](std::size_t index) {
    return gfx::measure(line.substr(0, boundaries[index]), font).width;
  };
  // The first boundary at or past the click, then whichever of it and the one before is nearer.
  std::size_t low = 0;
  std::size_t high = boundaries.size() - 1;
  // A click at or past the whole line returns the character count; an empty line returns 0 here.
  if (width_to(high) <= x) return high;
  // Finds the first boundary whose prefix width is at least x; for "ab" with widths 0, 7 and 14
  // and x 5, this is 1.
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (width_to(middle) < x) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return 0;
  // The nearer of that boundary and the one before it wins, and a tie goes to the later one: x 5
  // is 5 from 0 and 2 from 7, giving 1. A negative x ends at 0.
  return x - width_to(low - 1) < width_to(low) - x ? low - 1 : low;
}

}  // namespace platform::ui::look
