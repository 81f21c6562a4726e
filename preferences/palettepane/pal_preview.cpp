/*
 * Builds the sample text of the candidate bar and draws a live preview of it. setCandidates does
 * the central work: it rebuilds the sample line from the candidate count and the page-number
 * setting and, once a font is known, measures the line and resizes the view's frame. setShowPage
 * and setFont both go through it. The foreground colour is always opaque, while the opacity
 * percentage goes into the background's alpha only. draw strokes and fills a rounded bar, with a
 * shadow when asked, then lays the line in a middle-truncated box and, when page numbers are off,
 * adds two arrows after the text.
 */
#include "preferences/palettepane/pal_preview.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/gfx/path.h"
#include "platform/gfx/shadow.h"
#include "platform/gfx/surface.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_fit.h"

namespace palettepane {

using platform::gfx::Canvas;
using platform::gfx::Colour;
using platform::gfx::Point;

namespace {

// sample_line clamps counts outside 3..9, while setCandidates replaces them with
// kDefaultCandidates.
constexpr int kMinCandidates = 3;
constexpr int kMaxCandidates = 9;
// 我 握 窝 卧 挝 沃 蜗 涡 斡: the first page of "wo".
constexpr std::array<const char*, kMaxCandidates> kSampleCharacters = {
    "\u6211", "\u63E1", "\u7A9D", "\u5367", "\u631D", "\u6C83", "\u8717", "\u6DA1", "\u65A1"};
// The page numbers behind each count; 8 and 9 both show ten pages.
constexpr std::array<int, kMaxCandidates + 1> kPages = {0, 0, 0, 20, 18, 16, 14, 12, 10, 10};

// Room beside the text: the page numbers are part of it, the arrows are not.
constexpr double kPageNumbersRoom = 28;
// The arrows' allowance applies when page numbers are off; kBarRoom is added to the font size for
// the bar's height, and kFrameRoom to both dimensions of the frame.
constexpr double kArrowsRoom = 50;
constexpr double kBarRoom = 26;
constexpr double kFrameRoom = 4;
// Measured in a box this wide, so a long line is never wrapped.
constexpr double kMeasureWidth = 5000;

constexpr Colour kOutline{0.5, 0.5, 0.5, 1};
constexpr platform::gfx::Shadow kShadow{4, -4, 6, Colour{0, 0, 0, 0.3}};
constexpr double kArrowHalfSide = 5;
// The depth of an equilateral triangle with side 2 * kArrowHalfSide = 10 is 10 * √3 / 2 = 5√3,
// about 8.66.
const double kArrowDepth = 5 * std::sqrt(3.0);

// A case-insensitive substring test on the family name; line_box uses it to shift the text by
// kHiraginoDrop.
bool names_hiragino(const std::string& family) {
  std::string lower = family;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("hiragino") != std::string::npos;
}

std::string colour_text(const Colour& colour) {
  const auto byte = [](double component) {
    // Each component is clamped to 0..1 and rounded to 0..255, so 0.5 becomes 128 (hex 80).
    return static_cast<unsigned>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
  };
  // Nine characters and a terminator: '#' followed by four two-digit hex bytes, so opaque white is
  // #ffffffff.
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(colour.red), byte(colour.green),
                byte(colour.blue), byte(colour.alpha));
  return text;
}

}  // namespace

std::string sample_line(int candidates, bool show_page) {
  // Example: 4 candidates with show_page set give "1x 2x 3x 4x (1/18)", where each number is
  // followed by its sample character.
  candidates = std::clamp(candidates, kMinCandidates, kMaxCandidates);
  std::string line;
  for (int i = 0; i < candidates; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(i + 1);
    line += kSampleCharacters[i];
  }
  if (show_page) {
    // Three candidates leave room for a wider gap before the page numbers.
    line += candidates == kMinCandidates ? "   " : " ";
    line += "(1/" + std::to_string(kPages[candidates]) + ")";
  }
  return line;
}

PalPreview::PalPreview(platform::ui::Rect frame) : View(frame) {}

const char* PalPreview::kind() const { return "candidate-preview"; }

void PalPreview::setCandidates(int count) {
  // Unlike sample_line, this does not clamp: an out-of-range count falls back to the default.
  if (count < kMinCandidates || count > kMaxCandidates) count = kDefaultCandidates;
  candidates_ = count;
  previewStr_ = sample_line(count, showPage_);
  // A redraw is requested even without a font; only the measuring and the resize need one.
  set_needs_display();
  if (!font_) return;
  const platform::gfx::TextMetrics metrics = platform::gfx::measure(previewStr_, *font_);
  // The width is capped at kMeasureWidth, and the height is the font size rather than the measured
  // text height.
  w_ = std::min(metrics.width, kMeasureWidth);
  h_ = fontSize_;
  const double room = showPage_ ? kPageNumbersRoom : kArrowsRoom;
  const platform::ui::Rect old = frame();
  // Both dimensions are capped before kFrameRoom is added: a 200-wide line with page numbers gives
  // min(kMaxBarWidth, 228) + 4.
  set_frame({old.x, old.y, std::min(kMaxBarWidth, w_ + room) + kFrameRoom,
             std::min(kMaxBarHeight, h_ + kBarRoom) + kFrameRoom});
}

void PalPreview::setShowPage(bool show) {
  showPage_ = show;
  // Going through setCandidates rebuilds the text and switches between the page-number and arrow
  // allowances.
  setCandidates(candidates_);
  set_needs_display();
}

void PalPreview::setFont(const platform::gfx::Font& font) {
  font_ = font;
  setCandidates(candidates_);
}

void PalPreview::setAlphaValue(float percent) {
  // Setting the stored colours again recomputes the background alpha from the new percentage,
  // while the foreground stays opaque.
  alpha_ = percent;
  const Colour fore = foreColor_;
  const Colour back = backColor_;
  setForegroundColor(fore);
  setBackgroundColor(back);
}

void PalPreview::setForegroundColor(const Colour& colour) {
  foreColor_ = Colour{colour.red, colour.green, colour.blue, 1.0};
}

void PalPreview::setBackgroundColor(const Colour& colour) {
  // The colour's own alpha is discarded: with an opacity of 80, any background gets alpha 0.8.
  backColor_ = Colour{colour.red, colour.green, colour.blue, alpha_ / 100.0};
}

platform::gfx::Font PalPreview::drawing_font() const {
  return font_ ? *font_ : platform::ui::system_font();
}

void PalPreview::draw(Canvas& canvas) const {
  const platform::ui::Rect bounds = this->bounds();
  // The bar is inset by kCorner on every side and rounded with a radius of kCorner - 2.
  const platform::gfx::Rect bar{bounds.x + kCorner, bounds.y + kCorner, bounds.width - 2 * kCorner,
                                bounds.height - 2 * kCorner};
  const platform::gfx::Path outline = platform::gfx::Path::rounded_rectangle(bar, kCorner - 2);

  canvas.save();
  canvas.stroke(outline, kOutline, 1);
  bool filled = false;
  if (shadow_ && !outline.empty()) {
    // The bar is filled on a picture of its own so that only the fill casts the shadow.
    const int width = static_cast<int>(std::ceil(bounds.width));
    const int height = static_cast<int>(std::ceil(bounds.height));
    if (std::optional<platform::gfx::Surface> fill = platform::gfx::Surface::create(width, height)) {
      {
        Canvas fill_canvas(*fill, platform::gfx::Orientation::y_up);
        fill_canvas.fill(outline, backColor_);
      }
      // If the surface cannot be created or the shadowed draw fails, filled stays false and the
      // plain fill below runs, so the bar is filled either way.
      filled = platform::gfx::draw_with_shadow(canvas, *fill, {0, 0}, kShadow);
    }
  }
  if (!filled) canvas.fill(outline, backColor_);
  canvas.restore();

  const platform::ui::TextBox line = line_box();
  platform::ui::draw_text_box(canvas, line, foreColor_);
  if (!showPage_) {
    // After the line as drawn: a shortened one ends before its measured width.
    const double drawn = std::min(w_, platform::ui::measure(line).width);
    // The arrows start at kTextX plus the drawn width and are centred in h_, the font size; the
    // back arrow is dimmed and the forward arrow is full.
    drawTriangle(canvas, {kTextX + drawn, line.box.y}, h_, false, true);
  }
}

platform::ui::TextBox PalPreview::line_box() const {
  platform::ui::TextBox box;
  box.text = previewStr_;
  box.font = drawing_font();
  const platform::gfx::TextMetrics metrics = platform::gfx::measure(previewStr_, box.font);
  // Only a chosen font offsets the line by its measured descent; the system-font fallback gets no
  // offset.
  const double descender = font_ ? -metrics.descent : 0;
  const double adjust = font_ && names_hiragino(font_->family) ? -kHiraginoDrop : 0;
  // The room setCandidates gave the line: its whole width until the bar stops growing.
  const double room = showPage_ ? kPageNumbersRoom : kArrowsRoom;
  // The width is the frame less kFrameRoom and the allowance, and never below zero; a line too
  // long for it loses its middle.
  box.box = {kTextX, kTextBaseY + descender + adjust,
             std::max(0.0, frame().width - kFrameRoom - room), metrics.height};
  box.wrap = platform::ui::TextWrap::TruncateMiddle;
  return box;
}

bool PalPreview::text_boxes(std::vector<platform::ui::TextBox>& boxes) const {
  boxes.push_back(line_box());
  return true;
}

void PalPreview::drawTriangle(Canvas& canvas, Point at, double height, bool left,
                              bool right) const {
  // The inactive arrow is drawn at 0.3 alpha and the active one fully opaque.
  const Colour left_colour{1, 1, 1, left ? 1.0 : 0.3};
  const Colour right_colour{1, 1, 1, right ? 1.0 : 0.3};
  const double x0 = at.x + 3;
  const double centre = at.y + height / 2;
  // top and bottom centre an arrow 10 high: for height 20, bottom is at.y + 5 and top is at.y +
  // 15.
  const double top = at.y + height - (height - 2 * kArrowHalfSide) / 2;
  const double bottom = at.y + (height - 2 * kArrowHalfSide) / 2;

  platform::gfx::Path back;
  back.move_to({x0, centre});
  back.line_to({x0 + kArrowDepth, top});
  back.line_to({x0 + kArrowDepth, bottom});
  back.close();
  canvas.fill(back, left_colour);

  // The forward arrow's base sits 12 past the back arrow's point, about 3.3 beyond that arrow's
  // base.
  const double x1 = x0 + 12;
  platform::gfx::Path forward;
  forward.move_to({x1, top});
  forward.line_to({x1, bottom});
  forward.line_to({x1 + kArrowDepth, centre});
  forward.close();
  canvas.fill(forward, right_colour);
}

// Reports what the preview currently shows as plist values; font and size appear only once a font
// is set.
void PalPreview::describe_into(platform::plist::Dictionary& shows) const {
  shows.set("sample", previewStr_);
  shows.set("candidates", candidates_);
  shows.set("show_page", showPage_);
  shows.set("shadow", shadow_);
  shows.set("opacity", static_cast<double>(alpha_));
  shows.set("foreground", colour_text(foreColor_));
  shows.set("background", colour_text(backColor_));
  if (font_) {
    shows.set("font", font_->family);
    shows.set("font_size", fontSize_);
  }
}

}  // namespace palettepane
