// The updater's two windows, built in code: the update window (the release note, the version
// line and the ignore, later and update buttons; closing it means "later") and the download
// window (a status line over a progress bar, the stop and install buttons; it closes too, as
// the controller decides). Views are named
// after the controller's outlets, so tests and kep-ui reach them by those names.
//
// Each window is laid out for the texts it shows: buttons as wide as their titles, status
// lines as tall as their wrapped text. A window grows for them (its top edge staying where it
// is) and is never smaller than its first size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/progress_indicator.h"
#include "platform/ui/window.h"
#include "updater/updater_texts.h"

namespace kepupdater {

inline constexpr const char* kUpdateWindowName = "Update";
inline constexpr const char* kDownloadWindowName = "Download";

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

// Lays the window out again for its texts; call after changing one.
void lay_out(UpdateWindow& made);
void lay_out(DownloadWindow& made);

// The release offered: its version line and its note, the window laid out for them.
void show_release(UpdateWindow& made, std::string status, std::string note);
// The download window's status line, the window laid out for it.
void show_status(DownloadWindow& made, std::string text);
// The bar before the package's length is known: empty, indeterminate and moving.
void begin_progress(DownloadWindow& made);
// What has arrived of `total` bytes (unknown until the server says): the bar turns determinate
// once the total is known, and the status line reads "received/total" in kilobytes, or only
// what was received while the total is unknown.
void show_progress(DownloadWindow& made, std::uint64_t received, std::optional<std::uint64_t> total);
// The whole package arrived: the bar full and still, whether its length was told or not.
void end_progress(DownloadWindow& made);
// The download failed: the bar empty and still, claiming nothing of a package that is not there.
void fail_progress(DownloadWindow& made);

// Puts the window in the middle of the main screen's visible frame, 100 points above centre.
void place_window(platform::ui::Window& window);

}  // namespace kepupdater
