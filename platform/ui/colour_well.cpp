/*
 * Draws a colour well and ties it to the program's shared colour panel. activate fetches the panel
 * through the window's registry and has it make this well the active one. It then keeps the panel
 * pointer, which is all is_active looks at. deactivate, the destructor, disabling and leaving a
 * window all clear that pointer through the panel's forget. The panel hands a chosen colour back
 * through take_colour, which runs the action; set_colour only passes the colour on to the panel.
 */
#include "platform/ui/colour_well.h"

#include "platform/ui/colour_panel.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// The bezel around the swatch, and the ring an active well wears.
constexpr double kSwatchInset = 4;
constexpr double kActiveRing = 2;

}  // namespace

ColourWell::ColourWell(Rect frame) : View(frame) {}

// The panel holds a pointer to its active well, so a well must be forgotten before it is
// destroyed.
ColourWell::~ColourWell() { deactivate(); }

void ColourWell::set_colour(const gfx::Colour& colour) {
  colour_ = colour;
  // The panel's set_colour tells no well, so this cannot come back as take_colour and run the
  // action.
  if (panel_) panel_->set_colour(colour);
  set_needs_display();
}

void ColourWell::set_enabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) deactivate();
  set_needs_display();
}

bool ColourWell::activate() {
  Window* window = this->window();
  if (!enabled_ || window == nullptr || window->registry() == nullptr) return false;
  ColourPanel& panel = ColourPanel::shared(*window->registry(), window->program());
  // The panel deactivates the well that was active before, and only then does this one record the
  // panel.
  panel.activate(*this);
  panel_ = &panel;
  set_needs_display();
  return true;
}

void ColourWell::deactivate() {
  if (panel_ == nullptr) return;
  panel_->forget(*this);
  panel_ = nullptr;
  set_needs_display();
}

void ColourWell::take_colour(const gfx::Colour& colour) {
  colour_ = colour;
  set_needs_display();
  if (!action_) return;
  // A copy: the action may remove this well.
  Action action = action_;
  action(*this);
}

void ColourWell::draw(gfx::Canvas& canvas) const {
  look::bezel(canvas, bounds(), false, false);
  const Rect swatch{kSwatchInset, kSwatchInset, frame().width - 2 * kSwatchInset,
                    frame().height - 2 * kSwatchInset};
  // A frame of 8 by 8 leaves a swatch 0 wide, so only the bezel is drawn and the active ring is
  // skipped too.
  if (swatch.width <= 0 || swatch.height <= 0) return;
  if (is_active()) {
    // Inset by half the ring's width so the 2-point stroke stays inside the well: a 30-wide well
    // strokes along 1 to 29, covering 0 to 30.
    canvas.stroke(Rect{kActiveRing / 2, kActiveRing / 2, frame().width - kActiveRing,
                       frame().height - kActiveRing},
                  look::kSelection, kActiveRing);
  }
  // Alpha is forced to 1, so the swatch always shows the colour opaque.
  canvas.fill(swatch, gfx::Colour{colour_.red, colour_.green, colour_.blue, 1});
  canvas.stroke(Rect{swatch.x - 0.5, swatch.y - 0.5, swatch.width + 1, swatch.height + 1},
                look::kBorder, 1);
}

bool ColourWell::mouse_down(const MouseEvent&) { return enabled_; }

void ColourWell::mouse_up(const MouseEvent& event) {
  if (!enabled_ || !contains(bounds(), event.location)) return;
  if (is_active()) {
    deactivate();
  } else {
    activate();
  }
}

const char* ColourWell::kind() const { return "colourwell"; }

void ColourWell::describe_into(plist::Dictionary& shows) const {
  shows.set("colour", hex_rgb(colour_));
  shows.set("active", is_active());
  shows.set("enabled", enabled_);
}

void ColourWell::view_did_move_to_window() {
  // A well taken out of its window chooses no more.
  if (window() == nullptr) deactivate();
}

}  // namespace platform::ui
