// One check of the cell-dictionary update service: scans the installed cell dictionaries,
// asks the service, rebuilds the renewed ones into staging folders, tells the server, shows
// the renewed sample words of the uid-4 dictionary in the notice panel and records the check.
// This is the part of the updater that needs the transfer, builder and drawing libraries.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "celldict/update/uid_scan.h"
#include "celldict/updater/update_panel.h"
#include "celldict/updater/updater_settings.h"
#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/ui/window_registry.h"

namespace kepcelldictupdater {

// The one-time set-up of the dictionary tools, and the removal of builds that never finished;
// false, logged, when the tools cannot be set up.
bool set_up_dictionary_tools();
// Tells the user that the set-up failed, in an alert with the single button Quit, after which
// the program ends. `bundle` (may be null) gives the alert's strings.
void alert_set_up_failure(platform::RunLoop& loop, platform::ui::WindowRegistry& windows,
                          const platform::Bundle* bundle);

class CellDictCheck {
 public:
  // The notice panel joins `windows` and runs on `loop`; both outlive the check.
  CellDictCheck(platform::RunLoop& loop, platform::ui::WindowRegistry& windows, UpdaterSettings settings);

  // Makes the check decided on at `decided_at` on the calling thread; a set `stop` aborts a
  // transfer under way and skips what is left. True when the check was recorded.
  bool run(std::int64_t decided_at, const std::atomic<bool>& stop);

  UpdateNotice& notice() { return *notice_; }

 private:
  void record_check(std::int64_t decided_at);
  void processUpdate(const std::string& reply, const std::atomic<bool>& stop);
  void notfiyUpdates();
  bool notice_hidden_by_user() const;

  platform::RunLoop& loop_;
  UpdaterSettings settings_;
  std::unique_ptr<UpdateNotice> notice_;
  celldict::update::ScanResult uidInfo_;
  std::vector<std::string> samples_;
};

}  // namespace kepcelldictupdater
