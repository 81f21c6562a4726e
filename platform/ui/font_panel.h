// The font panel a program shares: a window named "font-panel" showing a font family and size
// (the label "name", wrapped when long, the panel growing downwards to show it), the installed
// families (the list "families", the one shown selected), a size field ("size") and the sample
// drawn in that font (the view "sample", at most 48 points and smaller when the font is too
// wide for the box). A click on a family, or a size typed and Return, chooses a font as
// "answer font FAMILY SIZE" does while the panel is open: a family fontconfig lists, or one the
// font alias table stands in for, is accepted and told to the panel's target with the size;
// any other family, or an answer with no target to tell, is refused and the sender hears why
// (a size typed that is refused gives way to the one shown).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/shared_panel.h"

namespace platform::ui {

class TextField;
class WindowRegistry;

// The families fontconfig lists (through Pango), sorted regardless of ASCII case.
std::vector<std::string> installed_font_families();

class FontPanel : public SharedPanel {
 public:
  // The family as answered (an alias stays an alias: the program stores the name it knows).
  using ChangeFont =
      std::function<void(FontPanel& sender, const std::string& family, double size)>;
  static constexpr std::string_view kName = "font-panel";

  // The program's panel, made the first time it is asked for.
  static FontPanel& shared(WindowRegistry& registry, std::string program);

  FontPanel(WindowRegistry& registry, std::string program);

  const std::string& family() const { return family_; }
  double size() const { return size_; }
  // Opens the panel showing `family` at `size` (a size that is not above 0 and finite shows
  // 12).
  void open_showing(std::string family, double size);
  // Told of each font accepted while the returned handle lives (the panel outlives whoever set
  // it) and no other target is set; nullptr for none.
  using Target = std::shared_ptr<const ChangeFont>;
  [[nodiscard]] Target set_target(ChangeFont target) {
    Target held = std::make_shared<const ChangeFont>(std::move(target));
    target_ = held;
    return held;
  }

 protected:
  std::string take_answer(const DialogAnswers::Values& values) override;

 private:
  class SampleView;
  class FamilyList;
  // A font chosen on the panel or answered: "" when the target took it, else why not.
  std::string choose(const std::string& family, double size);
  void show_font(std::string family, double size);
  // Sizes the panel to the name's lines, its top edge staying where it is.
  void lay_out();

  std::string family_;
  double size_ = 12;
  std::weak_ptr<const ChangeFont> target_;
  TextField* name_ = nullptr;
  SampleView* sample_ = nullptr;
  FamilyList* families_ = nullptr;
  TextField* size_field_ = nullptr;
};

}  // namespace platform::ui
