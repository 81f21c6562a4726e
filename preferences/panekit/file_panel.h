// The open panels the panes import through: one file (or folder) of some types, starting in
// the folder the user last took one from.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/user_defaults.h"
#include "platform/ui/window.h"

namespace panekit {

struct FilePanelSpec {
  // The panel's name among the program's windows, which the control port answers by.
  std::string name;
  std::vector<std::string> types;
  // Whether a folder may be chosen as the item too.
  bool folders = false;
  // The user default keeping the folder of the last choice.
  std::string last_folder_key;
};

// A panel of `spec` for one item, starting in the last folder kept in `defaults` (may be null),
// else the home folder. nullptr when `parent` is in no registry.
std::unique_ptr<platform::ui::OpenPanel> file_panel(platform::ui::Window& parent, platform::RunLoop& loop,
                                                    const FilePanelSpec& spec,
                                                    platform::ui::UserDefaults* defaults);

// Keeps `folder` under `key`, written out at once. False, with `error`, when it could not be
// written; nothing (true) without defaults.
bool remember_folder(const std::filesystem::path& folder, const std::string& key,
                     platform::ui::UserDefaults* defaults, std::error_code& error);

// A file panel run as a sheet on a pane's window whose choice is handed on once the sheet has
// closed (at the window-did-end-sheet notification of any window), with its folder kept first:
// what follows may then put a sheet of its own on the window.
class ImportPanel {
 public:
  using Chosen = std::function<void(const std::filesystem::path& item)>;
  using Log = std::function<void(const std::string& line)>;

  // `log` hears why a folder was not kept.
  ImportPanel(FilePanelSpec spec, Log log) : spec_(std::move(spec)), log_(std::move(log)) {}

  bool is_running() const { return panel_ && panel_->is_running(); }
  // Shows the panel on `parent` (nothing while one runs, or when `parent` is in no registry);
  // `on_chosen` gets the item chosen, never a cancel. `defaults` (may be null) must outlive
  // this panel.
  void begin(platform::ui::Window& parent, platform::RunLoop& loop, platform::ui::UserDefaults* defaults,
             Chosen on_chosen);
  // Closes a running panel: nothing is handed on.
  void stop();

 private:
  void panelDidEnd(int return_code);
  void sheetDidEnd();

  FilePanelSpec spec_;
  Log log_;
  std::unique_ptr<platform::ui::OpenPanel> panel_;
  platform::notify::ObserverHandle sheetEnded_;
  platform::ui::UserDefaults* defaults_ = nullptr;
  Chosen onChosen_;
  std::optional<std::filesystem::path> item_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace panekit
