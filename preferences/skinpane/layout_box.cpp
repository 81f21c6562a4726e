/*
 * Ties the pop-up button's choosing and clicks to the enabled flag, fades it while off, and
 * records the flag in its state.
 */
#include "preferences/skinpane/layout_box.h"

namespace skinpane {

void LayoutBox::set_enabled(bool enabled) {
  // An unchanged value returns early, so no redraw is asked for.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  set_needs_display();
}

bool LayoutBox::choose_item(int index) { return enabled_ && PopUpButton::choose_item(index); }

bool LayoutBox::mouse_down(const platform::ui::MouseEvent& event) {
  if (!enabled_) return false;
  return PopUpButton::mouse_down(event);
}

void LayoutBox::draw(platform::gfx::Canvas& canvas) const {
  PopUpButton::draw(canvas);
  // Half-transparent white over the drawn button gives the faded look.
  if (!enabled_) canvas.fill(bounds(), {1, 1, 1, 0.5});
}

void LayoutBox::describe_into(platform::plist::Dictionary& shows) const {
  PopUpButton::describe_into(shows);
  shows.set("enabled", platform::plist::Value(enabled_));
}

}  // namespace skinpane
