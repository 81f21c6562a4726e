// A face of the about window: a window whose link fields each track the pointer over them.
#pragma once

#include <functional>
#include <map>
#include <string_view>

#include "platform/ui/window.h"

namespace imkkep {

class LinkFieldView;

class KEPAboutFace : public platform::ui::Window {
 public:
  KEPAboutFace(std::string name, platform::ui::Rect frame);

  // Tracks the pointer over `link` (its rectangle in this window); the tag is returned.
  int trackLink(LinkFieldView& link);
  void untrackLink(int tag);
  // What the keys typed while the face has the keyboard do; false when a key is not taken.
  void setKeyHandler(std::function<bool(std::string_view)> handler) {
    key_handler_ = std::move(handler);
  }
  bool key_down(std::string_view characters) override {
    return key_handler_ ? key_handler_(characters) : Window::key_down(characters);
  }

 protected:
  void mouse_entered(int tag) override;
  void mouse_exited(int tag) override;

 private:
  std::map<int, LinkFieldView*> links_;
  std::function<bool(std::string_view)> key_handler_;
};

}  // namespace imkkep
