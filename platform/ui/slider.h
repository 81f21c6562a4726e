// A slider: a knob on a track choosing a number between a minimum and a maximum. A click on the
// track moves the knob there and a drag carries it; the arrow keys step it by a twentieth of
// the range while the slider is first responder. Lying wider than tall it runs left to right,
// else bottom to top.
#pragma once

#include <functional>

#include "platform/ui/view.h"

namespace platform::ui {

class Slider : public View {
 public:
  using Action = std::function<void(Slider& sender)>;

  static constexpr double kKnobSide = 14;

  explicit Slider(Rect frame);

  double min_value() const { return min_; }
  double max_value() const { return max_; }
  double double_value() const { return value_; }
  // Set by the program (no action runs). Values that are not finite are refused; the value is
  // held between the bounds, and a minimum above the maximum (or a maximum below the minimum)
  // pulls the other bound with it.
  void set_min_value(double min);
  void set_max_value(double max);
  void set_double_value(double value);

  // Continuous (the default): the action runs at each change while the knob moves. Otherwise
  // once, when the mouse goes up, if the value changed.
  bool is_continuous() const { return continuous_; }
  void set_continuous(bool continuous) { continuous_ = continuous; }
  bool is_enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  void set_action(Action action) { action_ = std::move(action); }

  // The knob's centre along the track, in the slider's points, for the current value.
  Point knob_centre() const;

  void draw(gfx::Canvas& canvas) const override;
  bool mouse_down(const MouseEvent& event) override;
  void mouse_dragged(const MouseEvent& event) override;
  void mouse_up(const MouseEvent& event) override;
  bool accepts_first_responder() const override;
  bool key_down(const KeyEvent& event) override;

 protected:
  const char* kind() const override;
  // "value", "min", "max", "enabled".
  void describe_into(plist::Dictionary& shows) const override;

 private:
  bool is_vertical() const { return frame().height > frame().width; }
  // The value at `location` (slider points), held between the bounds.
  double value_at(Point location) const;
  // Moves the value as the user does; true when it changed.
  bool move_to(double value);
  void run_action();

  double min_ = 0;
  double max_ = 1;
  double value_ = 0;
  bool continuous_ = true;
  bool enabled_ = true;
  double value_at_down_ = 0;
  Action action_;
};

}  // namespace platform::ui
