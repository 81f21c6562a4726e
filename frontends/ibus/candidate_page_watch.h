// Follows the candidate window's state file from the GLib main loop: each time the window
// writes a new page (or the file turns unreadable), the page is handed on.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/imk/candidate_page.h"

namespace kep_ibus {

class CandidatePageWatch {
 public:
  // nullopt: no page can be read (missing or corrupt file).
  using Handler = std::function<void(const std::optional<platform::imk::WindowPage>&)>;

  // Watches the state file under `render_folder` (its folder may not exist yet) from the
  // thread-default main context.
  CandidatePageWatch(std::filesystem::path render_folder, Handler handler);
  ~CandidatePageWatch();
  CandidatePageWatch(const CandidatePageWatch&) = delete;
  CandidatePageWatch& operator=(const CandidatePageWatch&) = delete;

  // The page the file holds now, read afresh.
  std::optional<platform::imk::WindowPage> current() const;

 private:
  static void on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self);
  void changed();

  std::filesystem::path render_folder_;
  Handler handler_;
  GFileMonitor* monitor_ = nullptr;
  // What was handed on last: the window's sequence number, or nothing readable.
  std::optional<std::uint64_t> last_sequence_;
  bool handed_any_ = false;
};

}  // namespace kep_ibus
