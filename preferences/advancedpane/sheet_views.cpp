/*
 * Creates push buttons for the pane's sheets and hands each one to its parent view to own.
 */
#include "preferences/advancedpane/sheet_views.h"

#include <memory>

namespace advpane {

platform::ui::Button* add_button(platform::ui::View& parent, platform::ui::Rect frame,
                                 const char* identifier, const std::string& title,
                                 std::function<void()> action) {
  auto button = std::make_unique<platform::ui::Button>(frame, title);
  button->set_identifier(identifier);
  // The action is moved into the click handler, which drops the button argument that callers never
  // need.
  button->set_action([action = std::move(action)](platform::ui::Button&) { action(); });
  return &parent.add_subview(std::move(button));
}

}  // namespace advpane
