// One candidate page: the text to show, its measurements, the box size in either style, the
// pieces' and texts' places in the layer, and where the window goes on screen.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "candidatewindow/protocol/label_format.h"
#include "candidatewindow/skin/q_borderless_view.h"
#include "candidatewindow/skin/screen_placement.h"
#include "platform/gfx/text.h"
#include "platform/text.h"

namespace kepskin {

using platform::gfx::Size;

namespace {

// Texts are measured in a container this wide, so a line wraps only past it.
constexpr double kMeasureWidth = 5000;
// A page shows at most this many candidates; more would only be cut off by the box bound.
constexpr std::size_t kMaxLabels = 9;
// Room the skin style's window keeps beyond the layer for the shadow.
constexpr double kShadowRoom = 15;
// Both the layer and the window (the layer plus the shadow room) stay within a picture's bound.
constexpr double kMaxBoxSide = platform::gfx::kMaxSide - kShadowRoom;

// Starts the plain candidate line of a traditional page, drawn inverted.
constexpr std::string_view kTraditionalMarker = "繁";
// The plain style's rounded box lies this far inside the window; its texts start at kPlainTextX.
constexpr double kPlainInset = 8;
constexpr double kPlainTextX = 14;
// Room a line of the plain style keeps beyond its text: the margins, and the page arrows.
constexpr double kPlainMargins = 30;
constexpr double kPlainMarginsAndArrows = 55;
// The plain style's page arrows start this far from the window's right edge.
constexpr double kPlainArrowsFromRight = 38;
// The skin style's page arrows start this far after the candidates.
constexpr double kSkinArrowsGap = 5;

double bounded_side(double side) {
  if (!std::isfinite(side)) return 1;
  return std::clamp(std::floor(side), 1.0, kMaxBoxSide);
}

platform::ui::TextBox text_box(std::string_view text, const SkinFont& font) {
  platform::ui::TextBox box;
  box.text = std::string(text);
  box.font = drawingFont(font);
  return box;
}

// The width `text` takes drawn in `font` on one line.
double line_width(std::string_view text, const SkinFont& font) {
  return platform::ui::measure(text_box(text, font)).width;
}

// One line of `text` whose layout box has its bottom-left corner at `bottom_left`, in a box
// reaching right to `right`.
platform::ui::TextBox line_at(std::string_view text, const SkinFont& font, platform::gfx::Point bottom_left,
                              double right) {
  platform::ui::TextBox box = text_box(text, font);
  const double height = platform::ui::measure(box).height;
  box.box = {bottom_left.x, bottom_left.y, std::max(0.0, right - bottom_left.x), height};
  return box;
}

}  // namespace

platform::gfx::Font drawingFont(const SkinFont& font) {
  const std::string& family = !font.family.empty() ? font.family : font.name;
  return {family.empty() ? std::string(platform::gfx::kFallbackFamily) : family,
          static_cast<double>(font.size > 0 ? font.size : 16)};
}

std::vector<std::string> SeperateInputString(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  auto keep = [&](std::string_view piece) {
    if (platform::text::is_valid_utf8(piece)) pieces.emplace_back(piece);
  };
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    keep(text.substr(start, at - start));
    start = at + 1;
  }
  if (start < text.size()) keep(text.substr(start));
  return pieces;
}

Size WidthForStringDrawing(std::string_view text, const SkinFont& font, double maxWidth) {
  // Through the measurement cache: the page's line is measured here and again when it is placed
  // and drawn, and laying it out costs more than the rest of the page.
  const platform::gfx::TextMetrics metrics = platform::ui::measure(text_box(text, font));
  if (!(maxWidth > 0) || metrics.width <= maxWidth) return {metrics.width, metrics.height};
  // A line wider than the container continues on further lines of the same height.
  const double lines = std::ceil(metrics.width / maxWidth);
  return {maxWidth, metrics.height * lines};
}

bool QBorderlessView::usesSkinStyle() const {
  if (schemeMode == 0) return false;
  return dictionary || std::any_of(images.begin(), images.end(), [](const auto& piece) { return piece.has_value(); });
}

std::vector<std::string> QBorderlessView::candidateLabels(const std::vector<std::string>& candidates,
                                                          bool vertical) const {
  std::vector<std::string> labels;
  const std::size_t count = std::min(candidates.size(), kMaxLabels);
  for (std::size_t i = 0; i < count; ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string label =
        fixedNumbering ? kepcandidate::formatLabel("%d.%@", number, candidates[i])
                       : kepcandidate::formatLabel(labelFormat, number, candidates[i]);
    labels.push_back(i == 0 || vertical ? label : " " + label);
  }
  return labels;
}

std::vector<platform::ui::Screen> QBorderlessView::placementScreens() const {
  return screens.empty() ? platform::ui::screens() : screens;
}

platform::ui::Point QBorderlessView::placementCaret(platform::ui::Point at) {
  x = static_cast<int>(std::clamp(std::isfinite(at.x) ? at.x : 0.0, -1e6, 1e6));
  y = static_cast<int>(std::clamp(std::isfinite(at.y) ? at.y : 0.0, -1e6, 1e6));
  if (x != 0 || y != 0) lastCaret_ = {static_cast<double>(x), static_cast<double>(y)};
  return lastCaret_;
}

int QBorderlessView::displayCandidateString(std::string_view candidates, std::string_view title,
                                            platform::ui::Point at, double caretHeight) {
  placementCaret(at);
  const std::vector<std::string> pieces = SeperateInputString(candidates, '\x01');
  py = platform::text::is_valid_utf8(title) ? std::string(title) : std::string();
  if (usesSkinStyle()) {
    layoutSkin(pieces, py, caretHeight);
  } else {
    layoutPlain(pieces, py);
  }
  return 0;
}

void QBorderlessView::layoutPlain(const std::vector<std::string>& candidates, std::string_view title) {
  shownLabels = candidateLabels(candidates, false);
  hz = traditional ? std::string(kTraditionalMarker) + " " : "";
  for (const std::string& label : shownLabels) hz += label;
  if (showPage) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " (%d/%d)", page, total);
    hz += suffix;
  }
  const double fontHeight = plain.fontHeight;
  const bool titled = showsPlainTitle();
  hzSize = WidthForStringDrawing(hz, plain.font, kMeasureWidth);
  const platform::gfx::TextMetrics line = platform::ui::measure(text_box(hz, plain.font));
  // The composition line counts only where it is shown.
  const platform::gfx::TextMetrics title_line =
      titled ? platform::ui::measure(text_box(title, plain.font)) : platform::gfx::TextMetrics{};
  double width = hzSize.width + (showPage ? kPlainMargins : kPlainMarginsAndArrows);
  // The composition line shows whole too, with the margins of a paged candidate line.
  if (titled) width = std::max(width, title_line.width + kPlainMargins);
  // The candidate line's baseline stands at a fixed height, and the composition line at a
  // fixed height above it; a tall font lifts them so that neither leaves the box.
  plainLineBottom_ = std::max(-line.descent + (fontHeight > 18 ? 16 : 15) + plainBaselineAdjustment(), kPlainInset);
  plainTitleBottom_ = std::max(fontHeight + 20, plainLineBottom_ + line.height + 1);
  // The skin's font height counts only once a skin was loaded.
  const int skinFontHeight = dictionary ? hzFontHeight : 0;
  double height = fontHeight + (skinFontHeight > 19 ? 27 : 25);
  if (titled) height += fontHeight + 8;
  const double top = titled ? plainTitleBottom_ + title_line.height : plainLineBottom_ + line.height;
  height = std::max(height, std::ceil(top + kPlainInset));
  width = bounded_side(width);
  height = bounded_side(height);
  boxSize = {width, height};
  placePlainTexts(width);

  const Placement placed =
      viewBoundsForSize(width, height, lastCaret_, fontHeight, false, placementScreens());
  screenRect = placed.screenRect;
  visualRect = placed.visualRect;
  windowFrame = {placed.box.x, placed.box.y + 15, width, height};
  layerImage.reset();
}

void QBorderlessView::layoutSkin(const std::vector<std::string>& candidates, std::string_view title,
                                 double caretHeight) {
  const bool horizontal = schemeIndex == 0;
  const bool vertical = schemeIndex == 2;
  shownLabels = horizontal || vertical ? candidateLabels(candidates, vertical) : std::vector<std::string>{};
  // A page sent at (0, 0) keeps the heights of the page before it, so turning pages does not
  // make the box jump; the first page is always measured.
  const bool measureHeights = x != 0 || y != 0 || !measuredOnce_;

  const Size title_size = WidthForStringDrawing(title, pyFont, kMeasureWidth);
  pySize.width = title_size.width;
  if (measureHeights) pySize.height = title_size.height;

  if (horizontal) {
    hz.clear();
    // The labels are drawn one after another: the line is as wide as they are together.
    hzSize.width = 0;
    for (const std::string& label : shownLabels) {
      hz += label;
      hzSize.width += line_width(label, hzFont);
    }
    if (measureHeights) hzSize.height = WidthForStringDrawing(hz, hzFont, kMeasureWidth).height + 2;
  } else if (vertical && !shownLabels.empty()) {
    hz.clear();
    double widest = -1;
    double total_height = 0;
    double last_height = 0;
    for (const std::string& label : shownLabels) {
      const Size row = WidthForStringDrawing(label, hzFont, kMeasureWidth);
      widest = std::max(widest, row.width);
      total_height += row.height + 8;
      last_height = row.height;
    }
    hzSize = {widest, total_height};
    hzHeight = static_cast<float>(last_height + 8);
  }
  measuredOnce_ = true;

  const double a = pyMarge[2] + pySize.width + pyMarge[3];
  const double b = hzMarge[2] + hzSize.width + hzMarge[3];
  double width = a > b ? a + 8 : b + 43;
  const double s = pySize.height + hzSize.height + pyMarge[0] + pyMarge[1] + hzMarge[0] + hzMarge[1];
  const auto& r = rect;
  const double left_column = r[0].height + r[3].height + r[6].height;
  double height = lastBoxHeight_;
  if (horizontal) {
    width = std::max(width, static_cast<double>(r[0].width + r[2].width));
    double top = 0;
    for (int i = 0; i < 3; ++i)
      if (r[i].height > 0) top = r[i].height;
    if (s > top) top = s + 5;
    height = std::max(top, left_column);
  } else if (vertical) {
    width = std::max(width, static_cast<double>(r[0].width + r[1].width + r[2].width));
    height = std::max(left_column, s);
  }
  width = bounded_side(width);
  height = bounded_side(height);
  lastBoxHeight_ = height;
  boxSize = {width, height};

  const Placement placed = viewBoundsForSize(width, height, lastCaret_, caretHeight, true, placementScreens());
  screenRect = placed.screenRect;
  visualRect = placed.visualRect;
  const double origin_x = placed.box.x - anchor[1];
  const double origin_y = placed.box.y + anchor[0];

  placePieces(width, height);
  if (horizontal || vertical) {
    pyPoint = {static_cast<double>(pyMarge[2]), height - pyMarge[0] - pySize.height - 4};
    hzPoint = {static_cast<double>(hzMarge[2]), pyPoint.y - pyMarge[1] - hzMarge[0] - hzSize.height};
  }
  textArea = {0, kShadowRoom, width, height};
  placeSkinTexts(width);
  drawToLayer(static_cast<int>(width), static_cast<int>(height));
  windowFrame = {origin_x, origin_y, width + kShadowRoom, height + kShadowRoom};
}

void QBorderlessView::placePieces(double width, double height) {
  auto w = [&](int i) { return static_cast<double>(rect[static_cast<std::size_t>(i)].width); };
  auto h = [&](int i) { return static_cast<double>(rect[static_cast<std::size_t>(i)].height); };
  const bool keepHeight = layout_v[0] == 2;
  const double d = keepHeight ? srcImageHeight : height;
  const double xs[9] = {0, w(0), width - w(2), 0, w(3), width - w(5), 0, w(6), width - w(8)};
  double ys[9] = {d - h(0), d - h(1), d - h(2), h(6), h(7), h(8), 0, 0, 0};
  if (keepHeight) {
    for (int column = 0; column < 3; ++column) {
      ys[3 + column] = d - h(column) - h(3 + column);
      ys[6 + column] = d - h(column) - h(3 + column) - h(6 + column);
    }
  }
  const double raise = layout_v[0] == 50 && height > srcImageHeight ? height - srcImageHeight : 0;
  for (int i = 0; i < 9; ++i) pieceRects[static_cast<std::size_t>(i)] = {xs[i], ys[i] + raise, w(i), h(i)};
}

bool QBorderlessView::showsPlainTitle() const { return imeMode == 1 && !py.empty() && py != "-"; }

int QBorderlessView::plainBaselineAdjustment() const {
  // Hiragino faces sit lower on the line at larger sizes.
  std::string lowered = plain.font.name;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lowered.find("hiragino") == std::string::npos) return 0;
  if (plain.fontHeight > 18) return -1;
  if (plain.fontHeight >= 14) return -2;
  return 0;
}

double QBorderlessView::plainArrowsX(double width) const { return width - kPlainArrowsFromRight; }

void QBorderlessView::placePlainTexts(double width) {
  textArea = {kPlainInset, kPlainInset, std::max(0.0, width - 2 * kPlainInset),
              std::max(0.0, boxSize.height - 2 * kPlainInset)};
  pageTexts.clear();
  // Placed in window points, kept in the text area's.
  auto add = [&](std::string_view text, platform::gfx::Point bottom_left, double right, TextRole role) {
    platform::ui::TextBox box =
        line_at(text, plain.font, {bottom_left.x - textArea.x, bottom_left.y - textArea.y}, right - textArea.x);
    const double advance = platform::ui::measure(box).width;
    pageTexts.push_back({std::move(box), role});
    return advance;
  };
  if (showsPlainTitle()) add(py, {kPlainTextX, plainTitleBottom_}, width - kPlainInset, TextRole::Title);
  if (hz.empty()) return;
  const double bottom = plainLineBottom_;
  // Without the page numbers the page arrows stand at the line's end.
  const double right = showPage ? width - kPlainInset : plainArrowsX(width);
  std::string_view rest = hz;
  double x = kPlainTextX;
  if (traditional && rest.starts_with(kTraditionalMarker)) {
    x += add(rest.substr(0, kTraditionalMarker.size()), {x, bottom}, right, TextRole::TraditionalMarker);
    rest.remove_prefix(kTraditionalMarker.size());
  }
  add(rest, {x, bottom}, right, TextRole::Candidate);
}

void QBorderlessView::placeSkinTexts(double width) {
  pageTexts.clear();
  pageTexts.push_back({line_at(py, pyFont, pyPoint, width), TextRole::Title});
  // The candidates stop short of the page arrows.
  const double right = hzPoint.x + hzSize.width + kSkinArrowsGap;
  auto role_of = [](std::size_t i) { return i == 0 ? TextRole::FirstCandidate : TextRole::Candidate; };
  if (schemeIndex == 2) {
    double row_y = (static_cast<double>(shownLabels.size()) - 1) * hzHeight + 5 + hzPoint.y;
    for (std::size_t i = 0; i < shownLabels.size(); ++i) {
      pageTexts.push_back({line_at(shownLabels[i], hzFont, {hzPoint.x, row_y}, right), role_of(i)});
      row_y -= hzHeight;
    }
  } else if (schemeIndex == 0) {
    // One line in two colours: each label starts where the one before it ended.
    double label_x = hzPoint.x;
    for (std::size_t i = 0; i < shownLabels.size(); ++i) {
      platform::ui::TextBox box = line_at(shownLabels[i], hzFont, {label_x, hzPoint.y}, right);
      label_x += platform::ui::measure(box).width;
      pageTexts.push_back({std::move(box), role_of(i)});
    }
  }
}

}  // namespace kepskin
