// Text laid out with Pango in a named font; sizes in pixels (1 point = 1 pixel).
#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"

namespace platform::gfx {

inline constexpr std::string_view kFallbackFamily = "WenQuanYi Micro Hei";

struct Font {
  std::string family;
  double size_px = 12;
};

// The layout box of a text. The baseline of the first line lies `ascent` below the top of the
// box; height covers every line, so it is at least ascent + descent.
struct TextMetrics {
  double width = 0;
  double height = 0;
  double ascent = 0;
  double descent = 0;
  // An ellipsis stands for part of the text (TextOverflow::EllipsizeMiddle only).
  bool ellipsized = false;
};

// What a text longer than its layout's width does.
enum class TextOverflow {
  None,             // runs on past the width in one line per paragraph
  Wrap,             // breaks into lines at words (inside words when one is wider)
  EllipsizeMiddle,  // one line per paragraph, its middle replaced by an ellipsis
};

enum class TextAlign { Left, Centre, Right };

// How a text is laid out: unbounded by default, as one line per paragraph.
struct TextLayout {
  // The width lines are held to by `overflow`; 0 or less (or TextOverflow::None) leaves them
  // unbounded.
  double width = 0;
  TextOverflow overflow = TextOverflow::None;
  // Where each line sits within the width, when lines are held to one.
  TextAlign align = TextAlign::Left;
};

// The family a Font draws with: resolve_family(family), or kFallbackFamily when that fails.
std::string effective_family(const Font& font);

TextMetrics measure(std::string_view text, const Font& font, const TextLayout& layout = {});

// Draws `text` (UTF-8; invalid bytes are replaced) with the layout box's top-left corner at
// `top_left`: the box extends downwards on the screen in both orientations, so on a y-up canvas
// the baseline is at top_left.y - ascent, on a y-down one at top_left.y + ascent.
// With a bounded `layout`, its lines are held to the width from top_left.x.
void draw_text(Canvas& canvas, std::string_view text, const Font& font, Point top_left, const Colour& colour,
               const TextLayout& layout = {});

}  // namespace platform::gfx
