// A colour well: a control showing a colour. A click activates it, which opens the program's
// colour panel (colour_panel.h) showing its colour; a colour chosen there then becomes the
// well's and runs its action. Another click, the panel closing or another well activating
// deactivates it.
#pragma once

#include <functional>

#include "platform/gfx/colour.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ColourPanel;

class ColourWell : public View {
 public:
  using Action = std::function<void(ColourWell& sender)>;

  explicit ColourWell(Rect frame);
  ~ColourWell() override;

  const gfx::Colour& colour() const { return colour_; }
  // Set by the program: no action runs; an active well's panel shows it too.
  void set_colour(const gfx::Colour& colour);
  bool is_enabled() const { return enabled_; }
  // A disabled well is deactivated.
  void set_enabled(bool enabled);
  void set_action(Action action) { action_ = std::move(action); }

  bool is_active() const { return panel_ != nullptr; }
  // Opens the colour panel for this well; false when the well is disabled or in no window of
  // a registry.
  bool activate();
  void deactivate();

  void draw(gfx::Canvas& canvas) const override;
  bool mouse_down(const MouseEvent& event) override;
  void mouse_up(const MouseEvent& event) override;

 protected:
  const char* kind() const override;
  // "colour" (hex_rgb), "active", "enabled".
  void describe_into(plist::Dictionary& shows) const override;
  void view_did_move_to_window() override;

 private:
  friend class ColourPanel;
  // A colour chosen in the panel: taken, then the action runs.
  void take_colour(const gfx::Colour& colour);
  void panel_let_go() { panel_ = nullptr; set_needs_display(); }

  gfx::Colour colour_{1, 1, 1, 1};
  bool enabled_ = true;
  ColourPanel* panel_ = nullptr;  // the panel while active
  Action action_;
};

}  // namespace platform::ui
