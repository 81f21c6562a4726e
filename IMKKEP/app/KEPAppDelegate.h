// The server's application delegate: it fills the input menu that every controller lists with
// its items and their actions, keeps the server's windows and observes other programs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IMKKEP/base/KEPInputMenu.h"
#include "IMKKEP/windows/KEPServerWindows.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_registry.h"

namespace imkkep {

class KEPInputController;

class KEPAppDelegate {
 public:
  // The one delegate of the process, filling the input menu on first use.
  static KEPAppDelegate& shared();
  KEPAppDelegate(const KEPAppDelegate&) = delete;
  KEPAppDelegate& operator=(const KEPAppDelegate&) = delete;

  platform::ui::Menu& menu() { return KEPInputMenu::shared().menu(); }

  // Runs the item's action on behalf of `controller`: the mode actions act on it. false when
  // the item does nothing.
  bool perform(int tag, KEPInputController& controller);

  // Observes, on `loop`, what other programs post to the server: a staged dictionary, a user
  // phrase file changed or to be written; and the companions it keeps running: one that ended
  // or whose service the engine finds unserved is started again. false (logged) when
  // notifications cannot be received. unregisterObservers() must run before `loop` ends.
  bool registerObservers(platform::RunLoop& loop);
  void unregisterObservers();

  // A dictionary was staged: it is swapped in at the next reload.
  void daruzDictUpdated();
  // Another program changed udb.lib: read it again.
  void udbReload();
  // Another program needs udb.lib current: write it, and answer "KEPUDBSaved" once it is.
  void udbSave();
  // Power-off: everything the engine holds is written and released.
  void systemShutdown();

  // Builds the server's own windows on `loop`, reachable through `registry` (nullptr: not
  // reachable); destroyWindows() must run before `loop` ends.
  void createWindows(platform::RunLoop& loop, platform::ui::WindowRegistry* registry);
  void destroyWindows();
  // nullptr before createWindows().
  KEPAccessory* accessory() { return windows_ ? &windows_->accessory() : nullptr; }
  KEPAbout* about() { return windows_ ? &windows_->about() : nullptr; }
  // The accessory panel opened, or closed when open; closed.
  void showAccPanel();
  void closeAccPanel();

 private:
  KEPAppDelegate();
  void buildMenu();
  void addCommandItems();

  // The commands: each asks the desktop's workspace to show something; none runs a program.
  // The preferences program, brought to the front.
  void showPref();
  void showJEV();
  void showReleaseNote();
  void showHelp();
  void showOtherSoftware();
  void showBlog();

  std::unique_ptr<platform::notify::DistributedCenter> distributed_;
  platform::notify::ObserverHandle close_accessory_observer_;
  std::vector<platform::notify::ObserverHandle> distributed_observers_;
  platform::RunLoop* companions_loop_ = nullptr;
  platform::RunLoop::SourceId companions_timer_ = 0;
  std::unique_ptr<KEPServerWindows> windows_;
};

}  // namespace imkkep
