// A live sample of the plain-style candidate window: a rounded bar with a fixed row of sample
// candidates in the chosen font, colours, opacity and shadow, ending in either the page numbers
// or the two page arrows. The view sizes itself to its content when the count, the page mode or
// the font changes; the caller redisplays after changing colours, opacity, shadow or font. A
// line longer than the widest bar loses its middle to an ellipsis.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/gfx/text.h"
#include "platform/ui/view.h"

namespace palettepane {

// The sample line for `candidates` (3 to 9), with or without the page numbers.
std::string sample_line(int candidates, bool show_page);

class PalPreview : public platform::ui::View {
 public:
  static constexpr int kDefaultCandidates = 6;
  // How far the bar is inset from the view's bounds.
  static constexpr int kCorner = 8;
  // Beyond these the bar stops growing.
  static constexpr double kMaxBarWidth = 430;
  static constexpr double kMaxBarHeight = 76;

  explicit PalPreview(platform::ui::Rect frame);

  // A count outside 3 to 9 becomes 6; picks the sample line and resizes.
  void setCandidates(int count);
  void setShowPage(bool show);
  // The font's family and size; resizes.
  void setFont(const platform::gfx::Font& font);
  void setFontSize(double size) { fontSize_ = size; }
  void setHasShadow(bool shadow) { shadow_ = shadow; }
  // Opacity in percent: the background's alpha is opacity / 100, the text stays opaque.
  void setAlphaValue(float percent);
  void setForegroundColor(const platform::gfx::Colour& colour);
  void setBackgroundColor(const platform::gfx::Colour& colour);

  int candidates() const { return candidates_; }
  bool showPage() const { return showPage_; }
  bool hasShadow() const { return shadow_; }
  float alphaValue() const { return alpha_; }
  const std::string& previewString() const { return previewStr_; }
  const platform::gfx::Colour& foregroundColor() const { return foreColor_; }
  const platform::gfx::Colour& backgroundColor() const { return backColor_; }
  const std::optional<platform::gfx::Font>& font() const { return font_; }
  // The measured width of the sample line.
  double textWidth() const { return w_; }

  void draw(platform::gfx::Canvas& canvas) const override;

  // Where the sample line's box starts (its bottom-left corner, in view points) and how much
  // lower a font whose name says "Hiragino" draws.
  static constexpr double kTextX = 14;
  static constexpr double kTextBaseY = 18;
  static constexpr double kHiraginoDrop = 3;

 protected:
  const char* kind() const override;
  // "sample", "candidates", "show_page", "shadow", "opacity", "foreground" and "background"
  // ("#rrggbbaa"), "font" and "font_size" once a font is set.
  void describe_into(platform::plist::Dictionary& shows) const override;
  // The sample line, as drawn.
  bool text_boxes(std::vector<platform::ui::TextBox>& boxes) const override;

 private:
  // The font the text is drawn in: the one set, else the interface font.
  platform::gfx::Font drawing_font() const;
  // The sample line in the bar, left of the page arrows when they show.
  platform::ui::TextBox line_box() const;
  void drawTriangle(platform::gfx::Canvas& canvas, platform::gfx::Point at, double height,
                    bool left, bool right) const;

  std::string previewStr_;
  platform::gfx::Colour foreColor_{1, 1, 1, 1};
  platform::gfx::Colour backColor_{0, 0, 0, 0.9};
  float alpha_ = 100;
  std::optional<platform::gfx::Font> font_;
  int candidates_ = 0;
  double w_ = 0;
  double h_ = 0;
  bool shadow_ = true;
  double fontSize_ = 0;
  bool showPage_ = false;
};

}  // namespace palettepane
