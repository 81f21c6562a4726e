// The updater's alerts, built from its interface strings: a step of the update that failed,
// and the question to eject the volume an earlier install left mounted. Each is a window of
// its own in the program's registry, so tests and kep-ui reach it by its name.
#pragma once

#include <memory>
#include <string>

#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/window_registry.h"
#include "updater/updater_texts.h"

namespace kepupdater {

inline constexpr const char* kFailureAlertName = "UpdaterAlert";
inline constexpr const char* kEjectAlertName = "EjectVolume";

// "ERROR_TITLE" over the text of `message_key`, with an OK button.
std::unique_ptr<platform::ui::Alert> make_failure_alert(platform::ui::WindowRegistry& windows,
                                                        platform::RunLoop& loop, const TextOf& text,
                                                        const char* message_key);

// "INFO_TITLE" over the request to eject `volume_name`, with OK (asked again) and Cancel.
std::unique_ptr<platform::ui::Alert> make_eject_alert(platform::ui::WindowRegistry& windows,
                                                      platform::RunLoop& loop, const TextOf& text,
                                                      const std::string& volume_name);

}  // namespace kepupdater
