#include "preferences/panekit/pane_defaults.h"

#include <system_error>

#include "preferences/host/pane_protocol.h"
#include "preferences/panekit/pane_bundle.h"

namespace panekit {

platform::ui::UserDefaults* PaneDefaults::get() {
  // A second object on the program's file would have its keys written over by the program.
  if (kep_preferences_user_defaults != nullptr) {
    if (platform::ui::UserDefaults* shared = kep_preferences_user_defaults()) return shared;
  }
  if (!own_) {
    const auto& host = host_bundle();
    if (!host) return nullptr;
    std::error_code error;
    own_ = platform::ui::UserDefaults::open(host->identifier(), error);
  }
  return own_ ? &*own_ : nullptr;
}

}  // namespace panekit
