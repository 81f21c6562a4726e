/*
 * Builds the updater's two alerts from looked-up texts. Each factory names its window with a fixed
 * constant and returns the alert without starting it, so the caller owns it and calls begin. A
 * second alert of the same kind takes the same window name as the first.
 */
#include "updater/updater_alerts.h"

#include "updater/updater_settings.h"

namespace kepupdater {

std::unique_ptr<platform::ui::Alert> make_failure_alert(platform::ui::WindowRegistry& windows,
                                                        platform::RunLoop& loop, const TextOf& text,
                                                        const char* message_key) {
  auto alert = std::make_unique<platform::ui::Alert>(windows, loop, kProgramName, kFailureAlertName);
  alert->set_message_text(text("ERROR_TITLE"));
  alert->set_informative_text(text(message_key));
  // The button's key identifies the choice, and its title is the localized text shown on it.
  alert->add_button("BUTTON_OK", text("BUTTON_OK"));
  return alert;
}

std::unique_ptr<platform::ui::Alert> make_eject_alert(platform::ui::WindowRegistry& windows,
                                                      platform::RunLoop& loop, const TextOf& text,
                                                      const std::string& volume_name) {
  auto alert = std::make_unique<platform::ui::Alert>(windows, loop, kProgramName, kEjectAlertName);
  alert->set_message_text(text("INFO_TITLE"));
  // fill_in puts volume_name in place of the "%@" in the localized eject request.
  alert->set_informative_text(fill_in(text("EJECT_VOLUME"), {volume_name}));
  alert->add_button("BUTTON_OK", text("BUTTON_OK"));
  alert->add_button("BUTTON_CANCEL", text("BUTTON_CANCEL"));
  return alert;
}

}  // namespace kepupdater
