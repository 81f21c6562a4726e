// Drawing a laid-out page: the skin layer (nine pieces, texts, page arrows, separator) painted
// with its shadow, or the plain rounded box with the composition and candidate lines.

#include "candidatewindow/skin/layer_areas.h"
#include "candidatewindow/skin/page_arrows.h"
#include "candidatewindow/skin/q_borderless_view.h"
#include "platform/gfx/path.h"
#include "platform/gfx/shadow.h"
#include "platform/ui/text_fit.h"

namespace kepskin {

using platform::gfx::Canvas;
using platform::gfx::Colour;
using platform::gfx::Orientation;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Surface;

namespace {

// The window is this many points larger than the layer both ways, which leaves room for the
// shadow. drawRect places the layer this far up and this much narrower.
constexpr double kShadowRoom = 15;

// The text's box moved by (dx, dy).
platform::ui::TextBox moved(platform::ui::TextBox box, double dx, double dy) {
  box.box.x += dx;
  box.box.y += dy;
  return box;
}

// The picture scaled to width x height (the picture itself when it already has that size).
std::optional<Surface> scaled_to(const Surface& picture, int width, int height) {
  // Returns a copy when the size already matches. Otherwise it draws the picture stretched onto a
  // new surface, or returns nullopt when that surface cannot be created.
  if (picture.width() == width && picture.height() == height) return picture;
  std::optional<Surface> scaled = Surface::create(width, height);
  if (!scaled) return std::nullopt;
  Canvas canvas(*scaled);
  canvas.draw(picture, {0, 0, static_cast<double>(width), static_cast<double>(height)});
  return scaled;
}

}  // namespace

void QBorderlessView::drawToLayer(int width, int height) {
  std::optional<Surface> layer = Surface::create(width, height);
  // When no surface can be made, layerImage keeps the last page's layer.
  if (!layer) return;
  {
    Canvas canvas(*layer, Orientation::y_up);
    canvas.clear();
    drawLayerPieces(canvas, width, height);
    drawLayerText(canvas);
    // Drawn only when sepColor is set and sep[1] is above 0, at pyMarge[1] below the title's
    // origin plus half a point.
    if (sepColor && sep[1] > 0) {
      const double line_y = pyPoint.y - pyMarge[1] + 0.5;
      draw_separator(canvas, line_y, sep[1], width - kShadowRoom - sep[2], *sepColor);
    }
  }
  layerImage = std::move(layer);
}

// Nine-piece background. Corners 0, 2, 6 and 8 are drawn at their own rects. Edges 1 and 7 span
// the width left between their corners. Sides 3 and 5 span the height left between theirs, and the
// centre 4 fills what remains. layout_h[0] and layout_v[0] go to the helpers as the horizontal and
// vertical modes. For example, width 200 with 10-point corners leaves a 180-point top edge.
void QBorderlessView::drawLayerPieces(Canvas& canvas, int width, int height) const {
  auto piece = [&](int i) -> const std::optional<Surface>& { return images[static_cast<std::size_t>(i)]; };
  auto at = [&](int i) { return pieceRects[static_cast<std::size_t>(i)]; };
  for (const int corner : {0, 2, 6, 8}) {
    // A corner piece that did not load is skipped.
    if (piece(corner)) canvas.draw(*piece(corner), at(corner));
  }
  const int across = layout_h[0];
  const int down = layout_v[0];
  draw_horizontal_edge(canvas, piece(1), at(1), width - at(0).width - at(2).width, across);
  draw_horizontal_edge(canvas, piece(7), at(7), width - at(6).width - at(8).width, across);
  draw_area(canvas, piece(3), {at(3).x, at(3).y, at(3).width, height - at(0).height - at(6).height}, across, down);
  draw_area(canvas, piece(5), {at(5).x, at(5).y, at(5).width, height - at(2).height - at(8).height}, across, down);
  draw_area(canvas, piece(4),
            {at(4).x, at(4).y, width - at(3).width - at(5).width, height - at(1).height - at(7).height}, across, down);
}

void QBorderlessView::drawLayerText(Canvas& canvas) const {
  // The layer is the text area.
  for (const PageText& text : pageTexts) {
    // The title uses pyColor and the first candidate uses firstColor; every other role, including
    // TraditionalMarker, uses hzColor.
    const Colour& colour = text.role == TextRole::Title            ? pyColor
                           : text.role == TextRole::FirstCandidate ? firstColor
                                                                   : hzColor;
    platform::ui::draw_text_box(canvas, text.box, colour);
  }
  // The arrows start 5 points right of the candidate line. The previous arrow is on except on page
  // 1, and the next arrow is on while page < total.
  draw_page_arrows(canvas, {hzPoint.x + hzSize.width + 5, hzPoint.y}, hzFontHeight, page != 1, page < total, hzColor);
}

void QBorderlessView::drawRect(Surface& picture) const {
  if (!usesSkinStyle()) {
    drawPlain(picture);
    return;
  }
  // Nothing is drawn until a skin-style page has rendered layerImage.
  if (!layerImage) return;
  // For example, a 215 x 115 picture gives a 200 x 100 layer; a picture 15 points or smaller
  // either way draws nothing.
  const int width = picture.width() - static_cast<int>(kShadowRoom);
  const int height = picture.height() - static_cast<int>(kShadowRoom);
  if (width < 1 || height < 1) return;
  Canvas canvas(picture, Orientation::y_up);
  const std::optional<Surface> layer = scaled_to(*layerImage, width, height);
  if (!layer) return;
  if (hasShadow) {
    const platform::gfx::Shadow shadow{6, -6, 6, Colour{0, 0, 0, 0.3}};
    // The layer sits at y = kShadowRoom with y up, so the spare room is below and to the right,
    // where the (6, -6) shadow offset falls. When draw_with_shadow fails, the layer is drawn
    // without a shadow.
    if (platform::gfx::draw_with_shadow(canvas, *layer, {0, kShadowRoom}, shadow)) return;
  }
  canvas.draw(*layer, {0, kShadowRoom, static_cast<double>(width), static_cast<double>(height)});
}

void QBorderlessView::drawPlain(Surface& picture) const {
  const double width = picture.width();
  const double height = picture.height();
  // The box is inset 8 points on every side, with corners of radius 6.
  const Rect box{8, 8, width - 16, height - 16};
  const platform::gfx::Path outline = platform::gfx::Path::rounded_rectangle(box, 6);
  Canvas canvas(picture, Orientation::y_up);
  canvas.save();
  // The fill that follows covers the stroke's inner half.
  canvas.stroke(outline, Colour{0.5, 0.5, 0.5, 1}, 1);
  if (hasShadow && !outline.empty()) {
    // The box is filled on a picture of its own so that its outline casts the shadow.
    if (std::optional<Surface> filled = Surface::create(picture.width(), picture.height())) {
      {
        Canvas fill_canvas(*filled, Orientation::y_up);
        fill_canvas.fill(outline, plain.background);
      }
      const platform::gfx::Shadow shadow{6, -6, 4, Colour{0, 0, 0, 0.3}};
      // When the shadow cannot be drawn, the filled picture is drawn plainly.
      if (!platform::gfx::draw_with_shadow(canvas, *filled, {0, 0}, shadow)) canvas.draw(*filled, {0, 0, width, height});
    }
  } else {
    canvas.fill(outline, plain.background);
  }

  const int fontHeight = plain.fontHeight;
  const Colour& ink = plain.foreground;
  // A rule across the box just under the composition line, half a point off whole points.
  if (showsPlainTitle()) canvas.line({12.5, plainTitleBottom_ - 0.5}, {width - 11.5, plainTitleBottom_ - 0.5}, ink, 1);
  for (const PageText& text : pageTexts) {
    const platform::ui::TextBox box = moved(text.box, textArea.x, textArea.y);
    if (text.role != TextRole::TraditionalMarker) {
      platform::ui::draw_text_box(canvas, box, ink);
      continue;
    }
    // The marker stands inverted: background-coloured on a block of the text colour.
    const platform::gfx::TextMetrics metrics = platform::ui::measure(box);
    // The block is sized by the measured text and placed at the box's origin.
    canvas.fill(Rect{box.box.x, box.box.y, metrics.width, metrics.height}, ink);
    platform::ui::draw_text_box(canvas, box, plain.background);
  }
  // The arrows are drawn only when there is a candidate line and showPage is false.
  if (!hz.empty() && !showPage) {
    // In an input mode, y is the baseline adjustment plus 14. Otherwise the arrows are centred:
    // height 40 with a 16-point font gives 12.
    const double arrow_y = imeMode != 0 ? plainBaselineAdjustment() + 14 : (height - fontHeight) / 2;
    draw_page_arrows(canvas, {plainArrowsX(width), arrow_y}, fontHeight, page != 1, page < total, ink);
  }
  // Pairs with the save at the start of drawing.
  canvas.restore();
}

}  // namespace kepskin
