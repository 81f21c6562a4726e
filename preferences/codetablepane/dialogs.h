// The pane's dialogs: its alerts and the open panels that start in the folder last used.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/user_defaults.h"
#include "platform/ui/window.h"
#include "preferences/panekit/file_panel.h"

namespace codetablepane {

inline constexpr const char* kLastPlugDirKey = "LAST_PLUG_DIR";

// Runs an application-modal alert named `name` titled by the text of `title_key` with one
// `BUTTON_OK`, kept in `slot` (one alert of a name at a time). Nothing when `parent` is in no
// registry.
void run_alert(std::unique_ptr<platform::ui::Alert>& slot, platform::ui::Window& parent,
               platform::RunLoop& loop, const std::string& name, const std::string& title_key,
               const std::string& text);

// The open panel named `name` for one file of `types`, starting in LAST_PLUG_DIR.
inline panekit::FilePanelSpec file_panel_spec(std::string name, std::vector<std::string> types) {
  return {std::move(name), std::move(types), false, kLastPlugDirKey};
}

// Keeps the folder the panel ended in as LAST_PLUG_DIR, written at once.
void remember_folder(const platform::ui::OpenPanel& panel, platform::ui::UserDefaults* defaults);

}  // namespace codetablepane
