// Follows the candidate window's state file from fcitx5's event loop: each time the window
// writes a new page (or the file turns unreadable), the page is handed on.
#pragma once

#include <fcitx-utils/event.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/imk/candidate_page.h"
#include "platform/unique_fd.h"

namespace kep_fcitx5 {

class CandidatePageFollower {
 public:
  // nullopt: no page can be read (missing or corrupt file).
  using Handler = std::function<void(const std::optional<platform::imk::WindowPage>&)>;

  // Follows the state file under `render_folder` (its folders are made when missing, private as
  // the window makes them, so that they can be watched before the window first writes). `error`
  // says why nothing can be followed.
  CandidatePageFollower(fcitx::EventLoop& loop, std::filesystem::path render_folder,
                        Handler handler, std::error_code& error);
  CandidatePageFollower(const CandidatePageFollower&) = delete;
  CandidatePageFollower& operator=(const CandidatePageFollower&) = delete;

  // The page the file holds now, read afresh.
  std::optional<platform::imk::WindowPage> current() const;

 private:
  void changed();

  std::filesystem::path render_folder_;
  Handler handler_;
  platform::UniqueFd inotify_;
  std::unique_ptr<fcitx::EventSourceIO> source_;
  // What was handed on last: the window's sequence number, or nothing readable.
  std::optional<std::uint64_t> last_sequence_;
  bool handed_any_ = false;
};

}  // namespace kep_fcitx5
