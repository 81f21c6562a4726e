/*
 * A shared colour panel window holding a palette grid, a swatch of the current colour and an
 * editable hex field. A palette click, a hex entry or an answer through take_answer goes through
 * choose(), which sets the colour, shows it and hands it to the active colour well, or else to the
 * target callback. activate binds the panel to a well and opens it; forget, closing and
 * destruction release it. show_state writes the colour, its components and the well to the panel's
 * shown state and refreshes the field and drawing.
 */
#include "platform/ui/colour_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/colour_well.h"
#include "platform/ui/control_command.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

constexpr Rect kPanelFrame{0, 0, 240, 214};
// Top down: the palette, the swatch, and the hex digits below it, in window points.
constexpr Rect kPalette{20, 110, 200, 90};
constexpr Rect kSwatch{20, 40, 200, 60};
constexpr Rect kHexLine{20, 10, 200, 22};
constexpr int kPaletteColumns = 8;
constexpr int kPaletteRows = 4;
// Greys, then the hues light to dark: the colours a scheme's text and backgrounds take most.
constexpr std::uint32_t kPaletteColours[kPaletteRows * kPaletteColumns] = {
    0xffffff, 0xdddddd, 0xbbbbbb, 0x999999, 0x777777, 0x555555, 0x333333, 0x000000,
    0xff9999, 0xffcc99, 0xffff99, 0x99ff99, 0x99ffff, 0x99ccff, 0x9999ff, 0xff99ff,
    0xff0000, 0xff8000, 0xffd700, 0x00c000, 0x00c0c0, 0x0070ff, 0x4000ff, 0xc000c0,
    0x800000, 0x804000, 0x806000, 0x006000, 0x006060, 0x003080, 0x200080, 0x600060,
};

// NaN and infinities give 0; others are clamped, then rounded: 0.5 gives lround(127.5) = 128.
int component_byte(double component) {
  if (!std::isfinite(component)) return 0;
  return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

// Unpacks 0xRRGGBB into opaque components from 0 to 1.
gfx::Colour colour_of(std::uint32_t rgb) {
  return gfx::Colour{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                     (rgb & 0xff) / 255.0, 1};
}

}  // namespace

// The palette: a grid of colours, a click choosing the one under it.
class ColourPanel::PaletteView : public View {
 public:
  explicit PaletteView(ColourPanel& panel) : View(kPalette), panel_(panel) {}

  void draw(gfx::Canvas& canvas) const override {
    for (int i = 0; i < kPaletteRows * kPaletteColumns; ++i) {
      const Rect cell = cell_frame(i);
      canvas.fill(cell, colour_of(kPaletteColours[i]));
      // The border is inset by half a point so a 1-point stroke falls inside the cell.
      canvas.stroke(Rect{cell.x + 0.5, cell.y + 0.5, cell.width - 1, cell.height - 1},
                    look::kBorder, 1);
    }
  }
  bool mouse_down(const MouseEvent& event) override {
    const Point at = event.location;
    for (int i = 0; i < kPaletteRows * kPaletteColumns; ++i) {
      const Rect cell = cell_frame(i);
      if (at.x >= cell.x && at.x < cell.x + cell.width && at.y >= cell.y &&
          at.y < cell.y + cell.height) {
        panel_.choose(colour_of(kPaletteColours[i]));
        return true;
      }
    }
    // The press is taken even when no cell contains the point.
    return true;
  }

 protected:
  const char* kind() const override { return "palette"; }
  void describe_into(plist::Dictionary& shows) const override {
    plist::Array colours;
    for (std::uint32_t rgb : kPaletteColours) colours.push_back(hex_rgb(colour_of(rgb)));
    shows.set("colours", std::move(colours));
    shows.set("columns", kPaletteColumns);
  }

 private:
  // Cell `i` counted from the top left, row by row.
  Rect cell_frame(int i) const {
    // A 200 by 90 palette gives cells 25 by 22.5; cell 9 is row 1, column 1, at (25, 90 - 2 * 22.5
    // = 45).
    const double width = frame().width / kPaletteColumns;
    const double height = frame().height / kPaletteRows;
    const int row = i / kPaletteColumns;
    return Rect{(i % kPaletteColumns) * width, frame().height - (row + 1) * height, width, height};
  }

  ColourPanel& panel_;
};

std::optional<gfx::Colour> parse_colour(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Six hex digits, after trimming outer spaces and one '#', are read as 0xRRGGBB; the digit check
  // means stoul here always parses.
  if (text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
    return colour_of(static_cast<std::uint32_t>(std::stoul(std::string(text), nullptr, 16)));
  }
  // "R G B" or "R, G, B", each 0 to 255.
  std::vector<std::string> words;
  std::string word;
  // The appended space flushes the last word; runs of spaces and commas make no empty words.
  for (char c : std::string(text) + " ") {
    if (c == ' ' || c == ',') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  // Text in neither form gives nullopt here.
  const std::optional<std::array<int, 3>> components = colour_answer_components(words);
  if (!components) return std::nullopt;
  return gfx::Colour{(*components)[0] / 255.0, (*components)[1] / 255.0, (*components)[2] / 255.0,
                     1};
}

std::string hex_rgb(const gfx::Colour& colour) {
  // Six hex digits and the terminator fit in 8.
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02x%02x%02x", component_byte(colour.red),
                component_byte(colour.green), component_byte(colour.blue));
  return digits;
}

// The registry's panel under kName is returned when there is one; only otherwise is a new one
// built and handed to the registry to keep.
ColourPanel& ColourPanel::shared(WindowRegistry& registry, std::string program) {
  if (auto* panel = dynamic_cast<ColourPanel*>(registry.shared_window(kName))) return *panel;
  auto panel = std::make_unique<ColourPanel>(registry, std::move(program));
  return static_cast<ColourPanel&>(registry.keep_shared_window(std::move(panel)));
}

ColourPanel::ColourPanel(WindowRegistry& registry, std::string program)
    : SharedPanel(registry, std::move(program), std::string(kName), kColourAnswer, kPanelFrame) {
  set_title("Colours");
  // The swatch is drawn by the content drawer, not by a view.
  set_content_drawer([this](gfx::Surface& picture) { draw_swatch(picture); });
  auto root = std::make_unique<View>();
  hex_ = &root->add_subview(std::make_unique<TextField>(kHexLine));
  hex_->set_identifier("hex");
  hex_->set_alignment(TextAlignment::Centre);
  hex_->set_editable(true);
  hex_->set_end_editing_handler([this](TextField&, const std::string& text, TextMovement movement) {
    // Only Return commits; leaving the field another way chooses nothing.
    if (movement != TextMovement::Return) return;
    const std::optional<gfx::Colour> typed = parse_colour(text);
    // What cannot be read, or has nothing to colour, gives way to the colour shown.
    if (!typed || !choose(*typed).empty()) show_state();
  });
  root->add_subview(std::make_unique<PaletteView>(*this)).set_identifier("palette");
  set_content_view(std::move(root));
  // Fills the shown state and the hex field before the panel is first opened.
  show_state();
}

ColourPanel::~ColourPanel() {
  // The active well is told through panel_let_go before the panel goes.
  if (active_) active_->panel_let_go();
}

void ColourPanel::set_colour(const gfx::Colour& colour) {
  colour_ = colour;
  show_state();
}

std::string ColourPanel::take_answer(const DialogAnswers::Values& values) {
  const std::optional<std::array<int, 3>> components = colour_answer_components(values);
  // Errors are returned as text, not thrown; an empty string means the colour was taken.
  if (!components) return "a colour is answered by three whole numbers from 0 to 255";
  return choose(gfx::Colour{(*components)[0] / 255.0, (*components)[1] / 255.0,
                            (*components)[2] / 255.0, 1});
}

std::string ColourPanel::choose(const gfx::Colour& colour) {
  // Held while it runs: the target may replace itself.
  const Target target = target_.lock();
  // With neither a well nor a live, non-empty target nothing changes and the message is returned;
  // set_colour runs only after this check.
  if (active_ == nullptr && (!target || !*target)) return "the colour panel has no colour well or target";
  set_colour(colour);
  if (active_) {
    // The well gets colour_ as stored and takes the place of the target.
    active_->take_colour(colour_);
  } else {
    (*target)(*this);
  }
  return {};
}

// Closing releases the well, so a later choice needs a target or a new activate.
void ColourPanel::panel_did_close() {
  if (active_) active_->panel_let_go();
  active_ = nullptr;
  show_state();
}

void ColourPanel::activate(ColourWell& well) {
  // Activating the same well again does not let it go; switching tells the previous well first.
  if (active_ != &well) {
    if (active_) active_->panel_let_go();
    active_ = &well;
  }
  // The panel takes the well's colour before opening.
  colour_ = well.colour();
  show_state();
  open();
}

void ColourPanel::forget(ColourWell& well) {
  // Only the active well can be forgotten, and unlike switching or closing it gets no
  // panel_let_go.
  if (active_ != &well) return;
  active_ = nullptr;
  show_state();
}

void ColourPanel::show_state() {
  show("colour", hex_rgb(colour_));
  plist::Array components;
  for (double component : {colour_.red, colour_.green, colour_.blue}) {
    // Red 1, green 0.5 and blue 0 show as [255, 128, 0], and the field as "#ff8000".
    components.push_back(static_cast<std::int64_t>(component_byte(component)));
  }
  show("components", std::move(components));
  show("active_well", active_ ? active_->identifier() : std::string());
  show("has_well", active_ != nullptr);
  hex_->set_text("#" + hex_rgb(colour_));
  set_needs_display();
}

void ColourPanel::draw_swatch(gfx::Surface& picture) const {
  gfx::Canvas canvas(picture, gfx::Orientation::y_up);
  // The swatch is always drawn opaque.
  canvas.fill(kSwatch, gfx::Colour{colour_.red, colour_.green, colour_.blue, 1});
  // Outset by half a point so the 1-point border lies just around the swatch.
  canvas.stroke(Rect{kSwatch.x - 0.5, kSwatch.y - 0.5, kSwatch.width + 1, kSwatch.height + 1},
                look::kBorder, 1);
}

}  // namespace platform::ui
