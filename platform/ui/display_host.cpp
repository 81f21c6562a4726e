#include "platform/ui/display_host.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ui/display_host_install.h"

namespace platform::ui {
namespace {

std::unique_ptr<DisplayHost>& installed_host() {
  // Never destroyed: windows of static lifetime may still tell it of their end at exit.
  static auto* host = new std::unique_ptr<DisplayHost>();
  return *host;
}

}  // namespace

DisplayHost* display_host() { return installed_host().get(); }

void install_display_host(std::unique_ptr<DisplayHost> host) {
  installed_host() = std::move(host);
}

bool display_turned_off() {
  const char* value = std::getenv("KEP_NO_DISPLAY");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace platform::ui
