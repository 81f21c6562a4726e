#include "platform/ui/font_panel.h"

#include <cmath>
#include <cstdio>

#include "platform/gfx/canvas.h"
#include "platform/gfx/fonts.h"
#include "platform/gfx/text.h"
#include "platform/ui/control_command.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

constexpr Rect kPanelFrame{0, 0, 320, 120};
// The family and size in the interface font, and the sample in the font itself.
constexpr Rect kNameLine{10, 90, 300, 22};
constexpr Rect kSampleBox{10, 10, 300, 74};
constexpr double kDefaultSize = 12;
// The sample is drawn at most this large, so it fits the panel.
constexpr double kMaxSampleSize = 48;
constexpr std::string_view kSample = "AaBb 汉字";

}  // namespace

FontPanel& FontPanel::shared(WindowRegistry& registry, std::string program) {
  if (auto* panel = dynamic_cast<FontPanel*>(registry.shared_window(kName))) return *panel;
  auto panel = std::make_unique<FontPanel>(registry, std::move(program));
  return static_cast<FontPanel&>(registry.keep_shared_window(std::move(panel)));
}

FontPanel::FontPanel(WindowRegistry& registry, std::string program)
    : SharedPanel(registry, std::move(program), std::string(kName), kFontAnswer, kPanelFrame) {
  set_title("Fonts");
  set_content_drawer([this](gfx::Surface& picture) { draw_sample(picture); });
  show_font(std::string(), kDefaultSize);
}

void FontPanel::open_showing(std::string family, double size) {
  show_font(std::move(family), size);
  open();
}

std::string FontPanel::take_answer(const DialogAnswers::Values& values) {
  const std::optional<double> size =
      values.size() == 2 ? font_answer_size(values[1]) : std::nullopt;
  if (!size) return "a font is answered by a family and a size above 0 up to 1000";
  const std::string& family = values[0];
  if (!gfx::resolve_family(family)) return "no installed font family \"" + family + "\"";
  if (!target_) return "the font panel has no target";
  show_font(family, *size);
  // A copy: the target may replace itself.
  ChangeFont target = target_;
  target(*this, family_, size_);
  return {};
}

void FontPanel::show_font(std::string family, double size) {
  family_ = std::move(family);
  size_ = std::isfinite(size) && size > 0 ? size : kDefaultSize;
  show("family", family_);
  show("size", size_);
  set_needs_display();
}

void FontPanel::draw_sample(gfx::Surface& picture) const {
  gfx::Canvas canvas(picture, gfx::Orientation::y_up);
  char size[32];
  std::snprintf(size, sizeof size, " %g pt", size_);
  look::text_in_box(canvas, family_ + size, system_font(), kNameLine, look::Align::Left,
                    look::kText);
  canvas.stroke(Rect{kSampleBox.x + 0.5, kSampleBox.y + 0.5, kSampleBox.width - 1,
                     kSampleBox.height - 1},
                look::kBorder, 1);
  // A family nothing stands in for is drawn in the interface font.
  const std::optional<std::string> installed = gfx::resolve_family(family_);
  const gfx::Font font{installed ? *installed : system_font().family,
                       std::min(size_, kMaxSampleSize)};
  canvas.save();
  canvas.clip(kSampleBox);
  look::text_in_box(canvas, kSample, font, kSampleBox, look::Align::Centre, look::kText);
  canvas.restore();
}

}  // namespace platform::ui
