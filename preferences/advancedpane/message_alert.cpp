/*
 * Builds a fresh Alert from text keys each time, named the same in the parent's registry, and
 * keeps it until the next one or reset. run_modal and begin_sheet both go through make, which does
 * nothing when the parent has no registry.
 */
#include "preferences/advancedpane/message_alert.h"

#include "platform/ui/window_registry.h"
#include "preferences/advancedpane/pane_texts.h"

namespace advpane {

bool MessageAlert::make(platform::ui::Window& parent, platform::RunLoop& loop,
                        const std::string& title, const std::string& message, const std::string& detail) {
  if (parent.registry() == nullptr) return false;
  // The old alert leaves the program's windows before the new one takes its name.
  alert_.reset();
  alert_ = std::make_unique<platform::ui::Alert>(*parent.registry(), loop, parent.program(), name_);
  alert_->set_message_text(text(title));
  // The detail is added as it is, not looked up as a text key.
  alert_->set_informative_text(detail.empty() ? text(message) : text(message) + "\n" + detail);
  alert_->add_button("BUTTON_OK", text("BUTTON_OK"));
  return true;
}

void MessageAlert::run_modal(platform::ui::Window& parent, platform::RunLoop& loop,
                             const std::string& title, const std::string& message, const std::string& detail) {
  if (make(parent, loop, title, message, detail)) alert_->run_modal();
}

bool MessageAlert::begin_sheet(platform::ui::Window& parent, platform::RunLoop& loop,
                               const std::string& title, const std::string& message) {
  // The sheet's answer is ignored; only whether it could be shown is returned.
  return make(parent, loop, title, message) && alert_->begin_sheet(parent, [](int) {});
}

}  // namespace advpane
