// The software updater's configuration: keys of its bundle's Info.plist, each overridden by the
// program's user default of the same key (tests stage short waits that way). A value of the
// wrong kind or out of range is logged and left out.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/bundle.h"
#include "platform/plist.h"

namespace kepupdater {

inline constexpr const char* kProgramName = "KEPUpdater";
inline constexpr const char* kBundleIdentifier = "com.corvana.kepupdater.imkkep";
// The program that looks for a release and shows it, started by KEPUpdater for each look.
inline constexpr const char* kSessionProgramName = "KEPUpdaterSession";
// A session's exit status when the user chose to get the release from a web page: no further
// looks in this run.
inline constexpr int kChecksOverStatus = 3;

using Seconds = std::chrono::duration<double>;

// What the updater calls itself in its requests.
inline std::string user_agent() { return std::string(kProgramName) + "/1.0"; }

struct UpdaterSettings {
  std::string service_url = "http://update.invalid";
  Seconds check_interval{43200};
  Seconds start_wait{5};        // before the first look
  Seconds not_due_wait{900};    // when the last check is too recent
  Seconds next_check_wait{1800};  // after a check
  Seconds resolve_timeout{5};
  Seconds query_timeout{10};
  Seconds download_connect_timeout{60};
  Seconds download_total_timeout{3600};
  // A download during which nothing arrives for this long has failed.
  Seconds download_idle_timeout{60};
  std::int64_t max_package_bytes = 512ll << 20;
};

// The settings from the program's user defaults (`user`), else the bundle's Info.plist, else
// the values above.
UpdaterSettings load_settings(const platform::Bundle& bundle, const platform::plist::Dictionary& user);

std::chrono::milliseconds millis(Seconds seconds);

}  // namespace kepupdater
