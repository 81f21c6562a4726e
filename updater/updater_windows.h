// The updater's two windows, built in code: the update window (the release note, the version
// line and the ignore, later and update buttons) and the download window (a status line over a
// progress bar, the stop and install buttons). Views are named after the controller's outlets,
// so tests and kep-ui reach them by those names.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/progress_indicator.h"
#include "platform/ui/window.h"

namespace kepupdater {

inline constexpr const char* kUpdateWindowName = "Update";
inline constexpr const char* kDownloadWindowName = "Download";

using TextOf = std::function<std::string(std::string_view key)>;

struct UpdateWindow {
  std::unique_ptr<platform::ui::Window> window;
  platform::ui::TextView* note = nullptr;
  platform::ui::TextField* status = nullptr;
  platform::ui::Button* ingoreButton = nullptr;
  platform::ui::Button* laterButton = nullptr;
  platform::ui::Button* updateButton = nullptr;
};

struct DownloadWindow {
  std::unique_ptr<platform::ui::Window> window;
  platform::ui::TextField* downloadStatus = nullptr;
  platform::ui::ProgressIndicator* downloadProgress = nullptr;
  platform::ui::Button* stopDownloadButton = nullptr;
  platform::ui::Button* installButton = nullptr;
};

UpdateWindow make_update_window(const TextOf& text);
DownloadWindow make_download_window(platform::RunLoop& loop, const TextOf& text);

// Puts the window in the middle of the main screen's visible frame, 100 points above centre.
void place_window(platform::ui::Window& window);

}  // namespace kepupdater
