// The server's own windows, the accessory panel and the about window, built together on the
// server's loop. The application delegate keeps them; the controllers reach them here.
#pragma once

#include "IMKKEP/windows/KEPAbout.h"
#include "IMKKEP/windows/KEPAccessory.h"
#include "platform/runloop.h"
#include "platform/ui/window_registry.h"

namespace imkkep {

class KEPServerWindows {
 public:
  // The windows, closed, on `loop` and reachable through `registry` (nullptr: not reachable);
  // the accessory panel's clicks go to `send_text`. While it lives it is current(); it must be
  // destroyed before `loop` ends.
  KEPServerWindows(platform::RunLoop& loop, platform::ui::WindowRegistry* registry,
                   KEPAccessory::SendText send_text);
  ~KEPServerWindows();
  KEPServerWindows(const KEPServerWindows&) = delete;
  KEPServerWindows& operator=(const KEPServerWindows&) = delete;

  // The windows of the running server; nullptr while there are none.
  static KEPServerWindows* current();

  KEPAccessory& accessory() { return accessory_; }
  KEPAbout& about() { return about_; }
  // The accessory panel opened, or closed when open; closed.
  void showAccPanel() { accessory_.showAccPanel(); }
  void closeAccPanel() { accessory_.closeAccPanel(); }
  // After a settings reload: the panel's lists are read again once it has been opened.
  void reloadAccessoryLists();

 private:
  KEPAccessory accessory_;
  KEPAbout about_;
};

}  // namespace imkkep
