/*
 * Reads the two waits from the bundle's Info.plist. An absent key keeps its default silently, and
 * a present value that is not a finite number of seconds from 0 to 3600 is logged and also keeps
 * the default.
 */
#include "uninstaller/uninstaller_settings.h"

#include <cmath>
#include <cstdint>

#include "uninstaller/uninstaller_log.h"

namespace kepuninstaller {

namespace {

// A wait of more than an hour is surely a typing error.
constexpr double kMaxSeconds = 3600;

void read_seconds(const platform::plist::Dictionary& info, const char* key, Seconds* value) {
  const platform::plist::Value* found = info.find(key);
  if (found == nullptr) return;
  const std::optional<double> read = found->real_value();
  if (read && std::isfinite(*read) && *read >= 0 && *read <= kMaxSeconds) {
    *value = Seconds(*read);
    return;
  }
  unlog("The setting %s is not a number of seconds from 0 to %g; it is left out.", key, kMaxSeconds);
}

}  // namespace

UninstallerSettings load_settings(const platform::Bundle& bundle) {
  UninstallerSettings settings;
  read_seconds(bundle.info(), kStepWaitKey, &settings.step_wait);
  read_seconds(bundle.info(), kExitWaitKey, &settings.exit_wait);
  return settings;
}

std::chrono::milliseconds millis(Seconds seconds) {
  // Rounds up so that a small positive wait never becomes zero: 0.0004 s gives 0.4 ms, raised to 1
  // ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds.count() * 1000)));
}

}  // namespace kepuninstaller
