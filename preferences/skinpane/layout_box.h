// The layout box: a pop-up button that, like the list, takes no clicks and chooses nothing while
// skins are off, is drawn faded then, and shows whether it is enabled in its state.
#pragma once

#include "platform/ui/popup_button.h"

namespace skinpane {

class LayoutBox : public platform::ui::PopUpButton {
 public:
  using PopUpButton::PopUpButton;

  void set_enabled(bool enabled);
  bool is_enabled() const { return enabled_; }

  bool choose_item(int index) override;
  bool mouse_down(const platform::ui::MouseEvent& event) override;
  void draw(platform::gfx::Canvas& canvas) const override;

 protected:
  void describe_into(platform::plist::Dictionary& shows) const override;

 private:
  bool enabled_ = true;
};

}  // namespace skinpane
