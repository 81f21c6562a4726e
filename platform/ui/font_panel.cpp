/*
 * Builds the shared font panel from a family list read from Pango's font map, a sample whose font
 * shrinks until the text fits, an editable size field and a wrapped name. show_font normalizes the
 * size, updates every view and calls lay_out, and the name's fitted height sets the panel's
 * height. List clicks, Return in the size field and take_answer all reach choose, which checks the
 * family and calls the weakly held target.
 */
#include "platform/ui/font_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <pango/pangocairo.h>

#include "platform/gfx/canvas.h"
#include "platform/gfx/fonts.h"
#include "platform/gfx/text.h"
#include "platform/ui/control_command.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/open_panel_listing.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Frames count y upward from the panel's bottom: the sample lies lowest at kMargin, the family
// list above it and the name on top.
constexpr double kPanelWidth = 360;
// The family list and the size field beside it, under the name.
constexpr double kListHeight = 180;
constexpr double kSizeWidth = 60;
constexpr double kSizeLabelWidth = 40;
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

std::vector<std::string> installed_font_families() {
  std::vector<std::string> names;
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  for (int i = 0; i < count; ++i) names.emplace_back(pango_font_family_get_name(families[i]));
  // The names were copied into strings above, so the array Pango filled can be freed here.
  g_free(families);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return lower_ascii(a) < lower_ascii(b);
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The installed families, one a row; a click chooses one.
class FontPanel::FamilyList : public TableView, private TableDataSource {
 public:
  FamilyList(FontPanel& panel, Rect frame)
      : TableView(frame), panel_(panel), families_(installed_font_families()) {
    add_column(TableColumn{"family", "", frame.width});
    set_data_source(this);
  }
  // Selects and shows the row of `family` (its stand-in's, for an alias); none when missing.
  void show_family(const std::string& family) {
    // An alias resolves to the installed family standing in for it, and that row is selected; an
    // unresolved or unlisted family gives row -1.
    const std::optional<std::string> installed = gfx::resolve_family(family);
    const auto found = installed ? std::find(families_.begin(), families_.end(), *installed)
                                 : families_.end();
    const int row = found == families_.end() ? -1 : static_cast<int>(found - families_.begin());
    select_row(row);
    if (row >= 0) scroll_row_to_visible(row);
  }
  // Comparing the selection before and after the table takes the click means a click on the
  // selected row, or off every row, chooses nothing.
  bool mouse_down(const MouseEvent& event) override {
    const int before = selected_row();
    TableView::mouse_down(event);
    const int row = selected_row();
    if (row >= 0 && row != before) panel_.choose(families_[static_cast<std::size_t>(row)], panel_.size_);
    return true;
  }

 private:
  int number_of_rows(const TableView&) override { return static_cast<int>(families_.size()); }
  std::optional<std::string> object_value(const TableView&, std::string_view, int row) override {
    if (row < 0 || row >= static_cast<int>(families_.size())) return std::nullopt;
    return families_[static_cast<std::size_t>(row)];
  }

  FontPanel& panel_;
  std::vector<std::string> families_;
};

// The sample text, centred in its box in the font shown: at the size shown up to
// kMaxSampleSize, and smaller when that would not fit the box.
class FontPanel::SampleView : public View {
 public:
  explicit SampleView(Rect frame) : View(frame) {}

  // The size is capped at kMaxSampleSize, then cut by 10% and floored while the sample overflows
  // its box: 72 starts at 48, then 43, 38, 34 and so on.
  void show(const std::string& family, double size) {
    // A family nothing stands in for is drawn in the interface font.
    const std::optional<std::string> installed = gfx::resolve_family(family);
    font_ = gfx::Font{installed ? *installed : system_font().family,
                      std::min(size, kMaxSampleSize)};
    while (font_.size_px > kMinSampleSize && !fits()) {
      // The max stops shrinking at kMinSampleSize: 4.4 gives floor(3.96) = 3, raised to 4, and the
      // loop ends.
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
  // The measured text must fit the frame less the inset on both sides: in the 340 by 74 box, 332
  // by 66 points.
  bool fits() const {
    const gfx::TextMetrics metrics = measure(sample_box());
    return metrics.width <= frame().width - 2 * kSampleInset &&
           metrics.height <= frame().height - 2 * kSampleInset;
  }

  gfx::Font font_ = system_font();
};

// The registry is searched under kName first; a new panel is made only when none is found, and the
// registry takes ownership of it.
FontPanel& FontPanel::shared(WindowRegistry& registry, std::string program) {
  if (auto* panel = dynamic_cast<FontPanel*>(registry.shared_window(kName))) return *panel;
  auto panel = std::make_unique<FontPanel>(registry, std::move(program));
  return static_cast<FontPanel&>(registry.keep_shared_window(std::move(panel)));
}

// The starting height, 10 + 74 + 6 + 180 + 6 + 22 + 8 = 306 points, equals what lay_out gives a
// one-line name.
FontPanel::FontPanel(WindowRegistry& registry, std::string program)
    : SharedPanel(
          registry, std::move(program), std::string(kName), kFontAnswer,
          Rect{0, 0, kPanelWidth,
               kMargin + kSampleHeight + kGap + kListHeight + kGap + kNameHeight + kTopMargin}) {
  set_title("Fonts");
  auto root = std::make_unique<View>();
  name_ = &root->add_subview(std::make_unique<TextField>(
      Rect{kMargin, 0, kPanelWidth - 2 * kMargin, kNameHeight}));
  name_->set_identifier("name");
  // 360 - 20 - 6 - 40 - 60 = 234 points, leaving room for the size label and field beside the
  // list.
  const double list_width = kPanelWidth - 2 * kMargin - kGap - kSizeLabelWidth - kSizeWidth;
  families_ = &root->add_subview(std::make_unique<FamilyList>(
      *this, Rect{kMargin, kMargin + kSampleHeight + kGap, list_width, kListHeight}));
  families_->set_identifier("families");
  // At 248 the label and field end level with the list's top edge at 270.
  const double size_top = kMargin + kSampleHeight + kGap + kListHeight - kNameHeight;
  auto& size_label = root->add_subview(std::make_unique<TextField>(
      Rect{kMargin + list_width + kGap, size_top, kSizeLabelWidth, kNameHeight}, "Size"));
  size_label.set_identifier("size_label");
  size_field_ = &root->add_subview(std::make_unique<TextField>(
      Rect{kPanelWidth - kMargin - kSizeWidth, size_top, kSizeWidth, kNameHeight}));
  size_field_->set_identifier("size");
  size_field_->set_editable(true);
  size_field_->set_end_editing_handler([this](TextField&, const std::string& text,
                                              TextMovement movement) {
    if (movement != TextMovement::Return) return;
    const std::optional<double> size = font_answer_size(text);
    // A size that cannot be taken gives way to the one shown.
    if (!size || !choose(family_, *size).empty()) show_font(family_, size_);
  });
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
  // Only exactly two values, family then size, give a size; any other count is refused before the
  // family is looked at.
  const std::optional<double> size =
      values.size() == 2 ? font_answer_size(values[1]) : std::nullopt;
  if (!size) return "a font is answered by a family and a size above 0 up to 1000";
  return choose(values[0], *size);
}

std::string FontPanel::choose(const std::string& family, double size) {
  // The family is checked first, so an unknown family is refused even when no target is set.
  if (!gfx::resolve_family(family)) return "no installed font family \"" + family + "\"";
  // Held while it runs: the target may replace itself.
  const Target target = target_.lock();
  if (!target || !*target) return "the font panel has no target";
  // The panel shows the font before the target runs, and the target gets family_ and size_ as
  // normalized by show_font.
  show_font(family, size);
  (*target)(*this, family_, size_);
  return {};
}

void FontPanel::show_font(std::string family, double size) {
  family_ = std::move(family);
  // Zero, negative, NaN or infinite sizes fall back to kDefaultSize, 12.
  size_ = std::isfinite(size) && size > 0 ? size : kDefaultSize;
  char shown_size[32];
  // %g drops needless zeros: 12 shows as "Serif 12 pt", 10.5 as "Serif 10.5 pt".
  std::snprintf(shown_size, sizeof shown_size, " %g pt", size_);
  name_->set_text(family_ + shown_size);
  std::snprintf(shown_size, sizeof shown_size, "%g", size_);
  size_field_->set_text(shown_size);
  families_->show_family(family_);
  sample_->show(family_, size_);
  lay_out();
  show("family", family_);
  show("size", size_);
  set_needs_display();
}

void FontPanel::lay_out() {
  // A wrapped name needing more than 22 points raises its height; it sits at 276, above the list's
  // top at 270.
  const double name_height = std::max(kNameHeight, name_->fitting_height());
  const double sample_top = kMargin + kSampleHeight + kGap + kListHeight;
  name_->set_frame(Rect{kMargin, sample_top + kGap, kPanelWidth - 2 * kMargin, name_height});
  Rect panel = frame();
  // The panel becomes 284 plus the name's height, and moving y by the change keeps the top edge
  // put: a 44-point name makes it 22 taller and 22 lower.
  const double height = sample_top + kGap + name_height + kTopMargin;
  panel.y += panel.height - height;
  panel.height = height;
  set_frame(panel);
}

}  // namespace platform::ui
