// The uninstallers' waits: keys of the program's own Info.plist, so that tests stage short
// ones. A value of the wrong kind or out of range is logged and the default kept.
#pragma once

#include <chrono>

#include "platform/bundle.h"

namespace kepuninstaller {

using Seconds = std::chrono::duration<double>;

inline constexpr const char* kStepWaitKey = "KEPUninstallerStepWait";
inline constexpr const char* kExitWaitKey = "KEPUninstallerExitWait";

struct UninstallerSettings {
  // The pause between the steps of a run, so that a person can follow them.
  Seconds step_wait{1};
  // How long the stopped programs are given to end before the user's data is removed; when
  // one still runs after that, the data stays.
  Seconds exit_wait{10};
};

UninstallerSettings load_settings(const platform::Bundle& bundle);

std::chrono::milliseconds millis(Seconds seconds);

}  // namespace kepuninstaller
