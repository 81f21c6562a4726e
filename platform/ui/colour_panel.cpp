#include "platform/ui/colour_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/canvas.h"
#include "platform/ui/colour_well.h"
#include "platform/ui/control_command.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

constexpr Rect kPanelFrame{0, 0, 200, 120};
// The swatch, and the hex digits below it, in window points.
constexpr Rect kSwatch{20, 40, 160, 64};
constexpr Rect kHexLine{20, 10, 160, 22};

int component_byte(double component) {
  if (!std::isfinite(component)) return 0;
  return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

}  // namespace

std::string hex_rgb(const gfx::Colour& colour) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02x%02x%02x", component_byte(colour.red),
                component_byte(colour.green), component_byte(colour.blue));
  return digits;
}

ColourPanel& ColourPanel::shared(WindowRegistry& registry, std::string program) {
  if (auto* panel = dynamic_cast<ColourPanel*>(registry.shared_window(kName))) return *panel;
  auto panel = std::make_unique<ColourPanel>(registry, std::move(program));
  return static_cast<ColourPanel&>(registry.keep_shared_window(std::move(panel)));
}

ColourPanel::ColourPanel(WindowRegistry& registry, std::string program)
    : SharedPanel(registry, std::move(program), std::string(kName), kColourAnswer, kPanelFrame) {
  set_title("Colours");
  set_content_drawer([this](gfx::Surface& picture) { draw_swatch(picture); });
  auto root = std::make_unique<View>();
  hex_ = &root->add_subview(std::make_unique<TextField>(kHexLine));
  hex_->set_identifier("hex");
  hex_->set_alignment(TextAlignment::Centre);
  set_content_view(std::move(root));
  show_state();
}

ColourPanel::~ColourPanel() {
  if (active_) active_->panel_let_go();
}

void ColourPanel::set_colour(const gfx::Colour& colour) {
  colour_ = colour;
  show_state();
}

std::string ColourPanel::take_answer(const DialogAnswers::Values& values) {
  const std::optional<std::array<int, 3>> components = colour_answer_components(values);
  if (!components) return "a colour is answered by three whole numbers from 0 to 255";
  // Held while it runs: the target may replace itself.
  const Target target = target_.lock();
  if (active_ == nullptr && (!target || !*target)) return "the colour panel has no colour well or target";
  set_colour(gfx::Colour{(*components)[0] / 255.0, (*components)[1] / 255.0,
                         (*components)[2] / 255.0, 1});
  if (active_) {
    active_->take_colour(colour_);
  } else {
    (*target)(*this);
  }
  return {};
}

void ColourPanel::panel_did_close() {
  if (active_) active_->panel_let_go();
  active_ = nullptr;
  show_state();
}

void ColourPanel::activate(ColourWell& well) {
  if (active_ != &well) {
    if (active_) active_->panel_let_go();
    active_ = &well;
  }
  colour_ = well.colour();
  show_state();
  open();
}

void ColourPanel::forget(ColourWell& well) {
  if (active_ != &well) return;
  active_ = nullptr;
  show_state();
}

void ColourPanel::show_state() {
  show("colour", hex_rgb(colour_));
  plist::Array components;
  for (double component : {colour_.red, colour_.green, colour_.blue}) {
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
  canvas.fill(kSwatch, gfx::Colour{colour_.red, colour_.green, colour_.blue, 1});
  canvas.stroke(Rect{kSwatch.x - 0.5, kSwatch.y - 0.5, kSwatch.width + 1, kSwatch.height + 1},
                look::kBorder, 1);
}

}  // namespace platform::ui
