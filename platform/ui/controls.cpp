/*
 * Provides the interface font, the push button and the check box. A button tracks its highlight
 * through mouse down, drag and up, and a click that ends inside, or perform_click, calls the
 * virtual clicked(). CheckBox overrides clicked() to flip its state before the shared run_action.
 * Every state setter asks for a redraw. title_box decides where the title sits and feeds drawing,
 * fitting_width and text_boxes alike; CheckBox places it after its box through the look helpers.
 */
#include "platform/ui/controls.h"

#include <cmath>

#include "platform/ui/control_drawing.h"

namespace platform::ui {

gfx::Font system_font(double size_px) {
  // Resolved to an installed family by the font alias table.
  if (!std::isfinite(size_px) || size_px <= 0) size_px = 13;
  return gfx::Font{"Lucida Grande", size_px};
}

// Button ---------------------------------------------------------------------------------------

Button::Button(Rect frame, std::string title) : View(frame), title_(std::move(title)) {}

void Button::set_title(std::string title) {
  title_ = std::move(title);
  set_needs_display();
}

void Button::set_bezel_style(int style) {
  bezel_style_ = style;
  set_needs_display();
}

void Button::set_enabled(bool enabled) {
  enabled_ = enabled;
  // Disabling drops any highlight, so a button disabled during a click does not stay pressed.
  if (!enabled) highlighted_ = false;
  set_needs_display();
}

void Button::perform_click() {
  if (!enabled_) return;
  // Headless, the highlight lasts no visible time: it is gone before the action runs.
  highlighted_ = false;
  set_needs_display();
  clicked();
}

namespace {
// Points kept free between a button's edges and its title.
constexpr double kTitleInset = 4;
}  // namespace

TextBox Button::title_box() const {
  return look::single_line_box(title_, system_font(), bounds(), look::Align::Centre,
                               kTitleInset);
}

double Button::fitting_width() const {
  // The title width rounded up, plus the 4-point inset on both sides: a title 41.3 wide gives 42 +
  // 8 = 50.
  return std::ceil(measure(title_box()).width) + 2 * kTitleInset;
}

bool Button::text_boxes(std::vector<TextBox>& boxes) const {
  boxes.push_back(title_box());
  return true;
}

void Button::draw(gfx::Canvas& canvas) const {
  look::bezel(canvas, bounds(), highlighted_, bezel_style_ != kSmallSquareBezelStyle);
  draw_text_box(canvas, title_box(), enabled_ ? look::kText : look::kDisabledText);
}

bool Button::mouse_down(const MouseEvent& event) {
  // Returns false, so a disabled button leaves the click unhandled.
  if (!enabled_) return false;
  highlighted_ = contains(bounds(), event.location);
  set_needs_display();
  return true;
}

void Button::mouse_dragged(const MouseEvent& event) {
  const bool inside = contains(bounds(), event.location);
  // Redraws only when the pointer crosses the bounds.
  if (inside == highlighted_) return;
  highlighted_ = inside;
  set_needs_display();
}

void Button::mouse_up(const MouseEvent& event) {
  highlighted_ = false;
  set_needs_display();
  // Last: the action may remove this button.
  if (enabled_ && contains(bounds(), event.location)) clicked();
}

const char* Button::kind() const { return "button"; }

void Button::describe_into(plist::Dictionary& shows) const {
  shows.set("title", title_);
  shows.set("tag", tag_);
  shows.set("enabled", enabled_);
  shows.set("highlighted", highlighted_);
}

void Button::clicked() { run_action(); }

void Button::run_action() {
  if (!action_) return;
  // A copy: the action may destroy this button and the function with it.
  Action action = action_;
  action(*this);
}

// CheckBox -------------------------------------------------------------------------------------

CheckBox::CheckBox(Rect frame, std::string title) : Button(frame, std::move(title)) {}

void CheckBox::set_on(bool on) {
  on_ = on;
  set_needs_display();
}

void CheckBox::draw(gfx::Canvas& canvas) const {
  look::check_box(canvas, bounds(), title(), on_, is_enabled(), is_highlighted());
}

TextBox CheckBox::title_box() const {
  return look::single_line_box(title(), system_font(), look::title_rect_after_box(bounds()),
                               look::Align::Left);
}

double CheckBox::fitting_width() const {
  // The title's offset for a rect at x 0 (1 + 12 + 6 = 19), plus the title's width rounded up.
  return look::title_rect_after_box(Rect{}).x + std::ceil(measure(title_box()).width);
}

const char* CheckBox::kind() const { return "checkbox"; }

void CheckBox::describe_into(plist::Dictionary& shows) const {
  Button::describe_into(shows);
  shows.set("on", on_);
}

void CheckBox::clicked() {
  // Flipped before run_action, so the action reads the new state.
  on_ = !on_;
  set_needs_display();
  run_action();
}

}  // namespace platform::ui
