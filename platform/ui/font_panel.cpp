#include "platform/ui/font_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/gfx/canvas.h"
#include "platform/gfx/fonts.h"
#include "platform/gfx/text.h"
#include "platform/ui/control_command.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

constexpr double kPanelWidth = 320;
constexpr double kMargin = 10;
constexpr double kTopMargin = 8;
// Between the name and the sample's box.
constexpr double kGap = 6;
// The name's least height, one line of the interface font with room around it.
constexpr double kNameHeight = 22;
constexpr double kSampleHeight = 74;
constexpr double kDefaultSize = 12;
// The sample is drawn at most this large.
constexpr double kMaxSampleSize = 48;
// The smallest size a sample is shrunk to, to fit the box.
constexpr double kMinSampleSize = 4;
// Points kept free inside the sample's box.
constexpr double kSampleInset = 4;
constexpr std::string_view kSample = "AaBb 汉字";

}  // namespace

// The sample text, centred in its box in the font shown: at the size shown up to
// kMaxSampleSize, and smaller when that would not fit the box.
class FontPanel::SampleView : public View {
 public:
  explicit SampleView(Rect frame) : View(frame) {}

  void show(const std::string& family, double size) {
    // A family nothing stands in for is drawn in the interface font.
    const std::optional<std::string> installed = gfx::resolve_family(family);
    font_ = gfx::Font{installed ? *installed : system_font().family,
                      std::min(size, kMaxSampleSize)};
    while (font_.size_px > kMinSampleSize && !fits()) {
      font_.size_px = std::max(kMinSampleSize, std::floor(font_.size_px * 0.9));
    }
    set_needs_display();
  }
  const gfx::Font& font() const { return font_; }

  void draw(gfx::Canvas& canvas) const override {
    canvas.stroke(Rect{0.5, 0.5, frame().width - 1, frame().height - 1}, look::kBorder, 1);
    draw_text_box(canvas, sample_box(), look::kText);
  }

 protected:
  const char* kind() const override { return "sample"; }
  void describe_into(plist::Dictionary& shows) const override {
    shows.set("text", std::string(kSample));
    shows.set("size", font_.size_px);
  }
  bool text_boxes(std::vector<TextBox>& boxes) const override {
    boxes.push_back(sample_box());
    return true;
  }

 private:
  TextBox sample_box() const {
    return look::single_line_box(std::string(kSample), font_, bounds(), look::Align::Centre,
                                 kSampleInset);
  }
  bool fits() const {
    const gfx::TextMetrics metrics = measure(sample_box());
    return metrics.width <= frame().width - 2 * kSampleInset &&
           metrics.height <= frame().height - 2 * kSampleInset;
  }

  gfx::Font font_ = system_font();
};

FontPanel& FontPanel::shared(WindowRegistry& registry, std::string program) {
  if (auto* panel = dynamic_cast<FontPanel*>(registry.shared_window(kName))) return *panel;
  auto panel = std::make_unique<FontPanel>(registry, std::move(program));
  return static_cast<FontPanel&>(registry.keep_shared_window(std::move(panel)));
}

FontPanel::FontPanel(WindowRegistry& registry, std::string program)
    : SharedPanel(
          registry, std::move(program), std::string(kName), kFontAnswer,
          Rect{0, 0, kPanelWidth, kMargin + kSampleHeight + kGap + kNameHeight + kTopMargin}) {
  set_title("Fonts");
  auto root = std::make_unique<View>();
  name_ = &root->add_subview(std::make_unique<TextField>(
      Rect{kMargin, 0, kPanelWidth - 2 * kMargin, kNameHeight}));
  name_->set_identifier("name");
  sample_ = &root->add_subview(std::make_unique<SampleView>(
      Rect{kMargin, kMargin, kPanelWidth - 2 * kMargin, kSampleHeight}));
  sample_->set_identifier("sample");
  set_content_view(std::move(root));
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
  // Held while it runs: the target may replace itself.
  const Target target = target_.lock();
  if (!target || !*target) return "the font panel has no target";
  show_font(family, *size);
  (*target)(*this, family_, size_);
  return {};
}

void FontPanel::show_font(std::string family, double size) {
  family_ = std::move(family);
  size_ = std::isfinite(size) && size > 0 ? size : kDefaultSize;
  char shown_size[32];
  std::snprintf(shown_size, sizeof shown_size, " %g pt", size_);
  name_->set_text(family_ + shown_size);
  sample_->show(family_, size_);
  lay_out();
  show("family", family_);
  show("size", size_);
  set_needs_display();
}

void FontPanel::lay_out() {
  const double name_height = std::max(kNameHeight, name_->fitting_height());
  const double sample_top = kMargin + kSampleHeight;
  name_->set_frame(Rect{kMargin, sample_top + kGap, kPanelWidth - 2 * kMargin, name_height});
  Rect panel = frame();
  const double height = sample_top + kGap + name_height + kTopMargin;
  panel.y += panel.height - height;
  panel.height = height;
  set_frame(panel);
}

}  // namespace platform::ui
