// The colour panel a program shares: a window named "colour-panel" showing one colour as a
// swatch and its six hex digits (the label "hex" among its views). A colour well opens it by
// becoming its active well; while open it takes "answer colour R G B" (0..255 each), which sets
// the active well's colour and runs the well's action, or, with no well active, goes to the
// panel's target. With neither, or with the panel closed, the answer is refused.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/colour.h"
#include "platform/ui/shared_panel.h"

namespace platform::ui {

class ColourWell;
class TextField;
class WindowRegistry;

// Six lower-case hex digits "rrggbb", each component clamped to 0..1 and rounded to 0..255
// first (a component that is not a number counts as 0).
std::string hex_rgb(const gfx::Colour& colour);

class ColourPanel : public SharedPanel {
 public:
  using ChangeColour = std::function<void(ColourPanel& sender)>;
  static constexpr std::string_view kName = "colour-panel";

  // The program's panel, made the first time it is asked for.
  static ColourPanel& shared(WindowRegistry& registry, std::string program);

  ColourPanel(WindowRegistry& registry, std::string program);
  ~ColourPanel() override;

  const gfx::Colour& colour() const { return colour_; }
  // Shows `colour`; no well or target is told.
  void set_colour(const gfx::Colour& colour);
  // Told of a colour answered while no well is active, while the returned handle lives (the
  // panel outlives whoever set it) and no other target is set; nullptr for none.
  using Target = std::shared_ptr<const ChangeColour>;
  [[nodiscard]] Target set_target(ChangeColour target) {
    Target held = std::make_shared<const ChangeColour>(std::move(target));
    target_ = held;
    return held;
  }
  ColourWell* active_well() const { return active_; }

 protected:
  std::string take_answer(const DialogAnswers::Values& values) override;
  void panel_did_close() override;

 private:
  friend class ColourWell;
  // The well becomes the active one (the one before is deactivated) and the panel opens
  // showing its colour.
  void activate(ColourWell& well);
  // The well stops being the active one; nothing when it is not.
  void forget(ColourWell& well);
  void draw_swatch(gfx::Surface& picture) const;
  void show_state();

  gfx::Colour colour_{1, 1, 1, 1};
  ColourWell* active_ = nullptr;
  std::weak_ptr<const ChangeColour> target_;
  TextField* hex_ = nullptr;
};

}  // namespace platform::ui
