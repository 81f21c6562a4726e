/*
 * Holds the dialog helpers the pane shares. run_alert makes a fresh named alert in the caller's
 * slot and runs it modally. remember_folder stores the panel's last folder as LAST_PLUG_DIR and
 * only logs a failure to do so.
 */
#include "preferences/codetablepane/dialogs.h"

#include <system_error>

#include "platform/ui/window_registry.h"
#include "preferences/codetablepane/pane_log.h"
#include "preferences/panekit/pane_bundle.h"

namespace codetablepane {

void run_alert(std::unique_ptr<platform::ui::Alert>& slot, platform::ui::Window& parent,
               platform::RunLoop& loop, const std::string& name, const std::string& title_key,
               const std::string& text) {
  if (parent.registry() == nullptr) return;
  // The old alert is destroyed before another of the same name is made.
  slot.reset();
  slot = std::make_unique<platform::ui::Alert>(*parent.registry(), loop, parent.program(), name);
  slot->set_message_text(panekit::pane_string(title_key));
  slot->set_informative_text(text);
  slot->add_button("BUTTON_OK", panekit::pane_string("BUTTON_OK"));
  slot->run_modal();
}

void remember_folder(const platform::ui::OpenPanel& panel, platform::ui::UserDefaults* defaults) {
  std::error_code error;
  // A failure is only logged; the panel has already ended, so nothing is shown to the user.
  if (!panekit::remember_folder(panel.directory(), kLastPlugDirKey, defaults, error)) {
    pane_log("The folder of the open panel is not remembered: " + error.message());
  }
}

}  // namespace codetablepane
