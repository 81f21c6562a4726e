/*
 * Holds a value clamped between min_ and max_ and maps it to and from a knob position along the
 * slider's longer side. Mouse events and arrow keys all go through move_to, which clamps the value
 * and reports whether it changed. run_action calls the action, and the event handlers decide when
 * that happens from the continuous_ setting. The program's setters never run the action.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/path.h"
#include "platform/imk/keys.h"
#include "platform/ui/control_drawing.h"

namespace platform::ui {
namespace {

constexpr double kTrackThickness = 4;
// The arrow keys move the knob by this part of the range.
constexpr double kKeyStepParts = 20;

}  // namespace

Slider::Slider(Rect frame) : View(frame) {}

// A minimum above the maximum drags the maximum up: setting 5 while the maximum is 1 leaves a
// range of 5..5 and a value of 5.
void Slider::set_min_value(double min) {
  if (!std::isfinite(min)) return;
  min_ = min;
  max_ = std::max(max_, min_);
  value_ = std::clamp(value_, min_, max_);
  set_needs_display();
}

// The mirror case: a maximum below the minimum pulls the minimum down to it.
void Slider::set_max_value(double max) {
  if (!std::isfinite(max)) return;
  max_ = max;
  min_ = std::min(min_, max_);
  value_ = std::clamp(value_, min_, max_);
  set_needs_display();
}

void Slider::set_double_value(double value) {
  if (!std::isfinite(value)) return;
  value_ = std::clamp(value, min_, max_);
  set_needs_display();
}

void Slider::set_enabled(bool enabled) {
  enabled_ = enabled;
  set_needs_display();
}

Point Slider::knob_centre() const {
  // An empty range puts the knob at the start, avoiding a division by zero.
  const double fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  const double half = kKnobSide / 2;
  if (is_vertical()) {
    // The knob travels the length less one knob side, so it stays inside the view: a height of 114
    // gives a travel of 100.
    const double travel = std::max(0.0, frame().height - kKnobSide);
    return Point{frame().width / 2, half + fraction * travel};
  }
  const double travel = std::max(0.0, frame().width - kKnobSide);
  return Point{half + fraction * travel, frame().height / 2};
}

double Slider::value_at(Point location) const {
  const double along = is_vertical() ? location.y : location.x;
  const double length = is_vertical() ? frame().height : frame().width;
  const double travel = length - kKnobSide;
  // On a slider no longer than the knob, every point maps to the minimum.
  if (travel <= 0) return min_;
  // Half a knob is subtracted so that a point under the knob's centre maps back to its value: with
  // width 114, x = 57 gives (57 - 7) / 100 = 0.5.
  const double fraction = std::clamp((along - kKnobSide / 2) / travel, 0.0, 1.0);
  return min_ + fraction * (max_ - min_);
}

bool Slider::move_to(double value) {
  value = std::clamp(value, min_, max_);
  // An unchanged value means no redraw and, through the callers, no action.
  if (value == value_) return false;
  value_ = value;
  set_needs_display();
  return true;
}

void Slider::run_action() {
  if (!action_) return;
  // A copy: the action may remove this slider.
  Action action = action_;
  action(*this);
}

void Slider::draw(gfx::Canvas& canvas) const {
  const Point knob = knob_centre();
  const bool vertical = is_vertical();
  const double length = vertical ? frame().height : frame().width;
  const double half = kKnobSide / 2;
  // The track, and the part of it below the knob in the selection colour.
  auto track = [&](double from, double to) {
    return vertical ? Rect{knob.x - kTrackThickness / 2, from, kTrackThickness, to - from}
                    : Rect{from, knob.y - kTrackThickness / 2, to - from, kTrackThickness};
  };
  const double along = vertical ? knob.y : knob.x;
  canvas.fill(gfx::Path::rounded_rectangle(track(half, length - half), kTrackThickness / 2),
              look::kBezelPressed);
  // At the minimum the knob sits at `half` and no filled part is drawn.
  if (along > half) {
    canvas.fill(gfx::Path::rounded_rectangle(track(half, along), kTrackThickness / 2),
                enabled_ ? look::kSelection : look::kDisabledText);
  }
  // Inset by half a point so the 1-point stroke falls on whole pixels.
  const gfx::Path circle = gfx::Path::rounded_rectangle(
      Rect{knob.x - half + 0.5, knob.y - half + 0.5, kKnobSide - 1, kKnobSide - 1}, half - 0.5);
  canvas.fill(circle, look::kWhite);
  canvas.stroke(circle, look::kBorder, 1);
}

bool Slider::mouse_down(const MouseEvent& event) {
  if (!enabled_) return false;
  // Remembered so that a non-continuous slider can tell on mouse-up whether the value changed
  // overall.
  value_at_down_ = value_;
  if (move_to(value_at(event.location)) && continuous_) run_action();
  return true;
}

void Slider::mouse_dragged(const MouseEvent& event) {
  if (!enabled_) return;
  if (move_to(value_at(event.location)) && continuous_) run_action();
}

void Slider::mouse_up(const MouseEvent& event) {
  if (!enabled_) return;
  const bool moved = move_to(value_at(event.location));
  // Continuous: the action runs only if this last move changed the value. Otherwise it runs once
  // if the value differs from the one at mouse-down, so a drag away and back runs nothing.
  if (continuous_ ? moved : value_ != value_at_down_) run_action();
}

bool Slider::accepts_first_responder() const { return enabled_; }

bool Slider::key_down(const KeyEvent& event) {
  if (!enabled_) return false;
  // An empty range gives a step of 0; move_to then reports no change and no action runs.
  const double step = (max_ - min_) / kKeyStepParts;
  double to = value_;
  switch (event.key_code) {
    case imk::kKeyLeft:
    case imk::kKeyDown: to -= step; break;
    case imk::kKeyRight:
    case imk::kKeyUp: to += step; break;
    default: return false;
  }
  // A key step runs the action whatever continuous_ is, since the move is already final.
  if (move_to(to)) run_action();
  return true;
}

const char* Slider::kind() const { return "slider"; }

void Slider::describe_into(plist::Dictionary& shows) const {
  shows.set("value", value_);
  shows.set("min", min_);
  shows.set("max", max_);
  shows.set("enabled", enabled_);
}

}  // namespace platform::ui
