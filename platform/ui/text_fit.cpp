#include "platform/ui/text_fit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace platform::ui {
namespace {

// Text extents are rounded to whole points by the renderer; half a point is no cut a person sees.
constexpr double kTolerance = 0.5;

// Windows write their state at every display, and most displays show the same texts again:
// the last measurements are kept, and the whole cache dropped when it grows past this.
constexpr std::size_t kCachedMeasurements = 1024;

using MeasureKey =
    std::tuple<std::string, std::string, double, double, int, int>;

std::map<MeasureKey, gfx::TextMetrics>& measurement_cache() {
  thread_local std::map<MeasureKey, gfx::TextMetrics> cache;
  return cache;
}

double text_width(const TextBox& box) { return std::max(0.0, box.box.width - 2 * box.inset); }

bool within(double inner_low, double inner_high, double outer_low, double outer_high) {
  return inner_low >= outer_low - kTolerance && inner_high <= outer_high + kTolerance;
}

}  // namespace

gfx::TextLayout layout_of(const TextBox& box) {
  gfx::TextLayout layout;
  layout.align = box.align;
  switch (box.wrap) {
    case TextWrap::Wrap:
      layout.overflow = gfx::TextOverflow::Wrap;
      layout.width = text_width(box);
      break;
    case TextWrap::TruncateMiddle:
      layout.overflow = gfx::TextOverflow::EllipsizeMiddle;
      layout.width = text_width(box);
      break;
    case TextWrap::SingleLine:
    case TextWrap::LinesFromTop:
      break;
  }
  return layout;
}

gfx::TextMetrics measure(const TextBox& box) {
  const gfx::TextLayout layout = layout_of(box);
  MeasureKey key{box.text,
                 box.font.family,
                 box.font.size_px,
                 layout.width,
                 static_cast<int>(layout.overflow),
                 static_cast<int>(layout.align)};
  auto& cache = measurement_cache();
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  const gfx::TextMetrics metrics = gfx::measure(box.text, box.font, layout);
  if (cache.size() >= kCachedMeasurements) cache.clear();
  cache.emplace(std::move(key), metrics);
  return metrics;
}

Point text_origin(const TextBox& box, const gfx::TextMetrics& metrics) {
  const Rect& r = box.box;
  const bool from_top = box.wrap == TextWrap::Wrap || box.wrap == TextWrap::LinesFromTop;
  const double top = from_top ? r.y + r.height - box.inset : r.y + (r.height + metrics.height) / 2;
  if (box.wrap == TextWrap::Wrap || box.wrap == TextWrap::TruncateMiddle) {
    return Point{r.x + box.inset, top};
  }
  double x = r.x + box.inset;
  if (box.align == gfx::TextAlign::Centre) {
    x = r.x + std::max(box.inset, (r.width - metrics.width) / 2);
  } else if (box.align == gfx::TextAlign::Right) {
    x = r.x + r.width - box.inset - metrics.width;
  }
  return Point{x, top};
}

void draw_text_box(gfx::Canvas& canvas, const TextBox& box, const gfx::Colour& colour) {
  if (box.text.empty()) return;
  const Point origin = text_origin(box, measure(box));
  // The layout box hangs down from its top edge on a y-up canvas too.
  gfx::draw_text(canvas, box.text, box.font, gfx::Point{origin.x, origin.y}, colour,
                 layout_of(box));
}

bool is_clipped(const TextBox& box, const Rect& visible) {
  if (box.text.empty()) return false;
  const gfx::TextMetrics metrics = measure(box);
  const Point origin = text_origin(box, metrics);
  double left = origin.x;
  if (box.wrap == TextWrap::Wrap || box.wrap == TextWrap::TruncateMiddle) {
    // Lines are placed within the width by their alignment.
    const double room = text_width(box);
    if (box.align == gfx::TextAlign::Centre) left += std::max(0.0, (room - metrics.width) / 2);
    if (box.align == gfx::TextAlign::Right) left += std::max(0.0, room - metrics.width);
  }
  const double right = left + metrics.width;
  const double top = origin.y;
  const double bottom = top - metrics.height;
  const Rect& inside = box.box;
  const bool across = within(left, right, inside.x, inside.x + inside.width) &&
                      within(left, right, visible.x, visible.x + visible.width);
  // Lines below the box of a text that scrolls are a scroll away.
  const double needed_bottom = box.scrolls ? std::max(bottom, inside.y) : bottom;
  const bool down = within(needed_bottom, top, inside.y, inside.y + inside.height) &&
                    within(needed_bottom, top, visible.y, visible.y + visible.height);
  return !(across && down);
}

bool is_truncated(const TextBox& box) {
  return box.wrap == TextWrap::TruncateMiddle && !box.text.empty() && measure(box).ellipsized;
}

}  // namespace platform::ui
