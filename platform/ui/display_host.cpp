#include "platform/ui/display_host.h"

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/dialog_run.h"
#include "platform/ui/display_host_install.h"

namespace platform::ui {
namespace {

std::unique_ptr<DisplayHost>& installed_host() {
  // Never destroyed: windows of static lifetime may still tell it of their end at exit.
  static auto* host = new std::unique_ptr<DisplayHost>();
  return *host;
}

// Hosts whose display went away; kept, never destroyed (see drop_lost_display_host).
std::vector<std::unique_ptr<DisplayHost>>& lost_hosts() {
  static auto* hosts = new std::vector<std::unique_ptr<DisplayHost>>();
  return *hosts;
}

std::function<bool()>& reattacher() {
  static auto* reattach = new std::function<bool()>();
  return *reattach;
}

}  // namespace

DisplayHost* display_host() { return installed_host().get(); }

DisplayHost* display_host_for_showing() {
  if (!installed_host() && reattacher()) {
    std::function<bool()> reattach = std::move(reattacher());
    reattacher() = nullptr;
    // Kept for the next window when the display is not back yet.
    if (!reattach()) reattacher() = std::move(reattach);
  }
  return installed_host().get();
}

void install_display_host(std::unique_ptr<DisplayHost> host) {
  installed_host() = std::move(host);
}

void drop_lost_display_host() {
  if (!installed_host()) return;
  lost_hosts().push_back(std::move(installed_host()));
  DialogRun::display_lost();
}

void set_display_reattacher(std::function<bool()> reattach) {
  reattacher() = std::move(reattach);
}

}  // namespace platform::ui
