// When the software updater looks for a release: the rules the waiting program and the
// checking controller share, read from files only (no windows, no network).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "updater/updater_settings.h"

namespace kepupdater {

// Whether the input method's settings (home/Library/KEP/imkkep.plist) turn automatic updates
// off; a missing or unreadable file, or no AutoUpdate in it, leaves them on.
bool automatic_updates_off(const std::filesystem::path& home);

// Whether a check is due at `now` after the last one (Unix times): with none, with one in the
// future (the clock went back since), or once `interval` has passed.
bool check_due(std::optional<std::int64_t> last_check, std::int64_t now, Seconds interval);

}  // namespace kepupdater
