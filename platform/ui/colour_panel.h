// The colour panel a program shares: a window named "colour-panel" showing a palette (the view
// "palette"), one colour as a swatch and its six hex digits (the field "hex" among its views). A
// colour well opens it by becoming its active well; a colour is chosen by a click on the
// palette, by typing into the field ("#rrggbb", "rrggbb", or "R G B" from 0 to 255, then Return;
// what cannot be read gives way to the colour shown), or, while the panel is open, by "answer
// colour R G B" (0..255 each). A choice sets the active well's colour and runs the well's
// action, or, with no well active, goes to the panel's target. With neither, or with the panel
// closed, the answer is refused.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/colour.h"
#include "platform/ui/shared_panel.h"

namespace platform::ui {

class ColourWell;
class TextField;
class WindowRegistry;

// A colour typed into the panel's field: "#rrggbb", "rrggbb", "R G B" or "R, G, B" (0..255);
// nullopt for anything else.
std::optional<gfx::Colour> parse_colour(std::string_view text);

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
  class PaletteView;
  // A colour chosen on the panel or answered: "" when a well or the target took it, else why
  // not.
  std::string choose(const gfx::Colour& colour);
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
