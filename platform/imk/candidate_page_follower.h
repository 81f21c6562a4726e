// Follows the candidate window's state file for a desktop front end, whatever its main loop:
// the loop waits on descriptor() and calls serve() when it is readable; each new page the
// window writes (or the file turning unreadable) is then handed on once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "platform/imk/candidate_page.h"
#include "platform/unique_fd.h"

namespace platform::imk {

class CandidatePageFollower {
 public:
  // nullopt: no page can be read (missing or corrupt file).
  using Handler = std::function<void(const std::optional<WindowPage>&)>;

  // Follows the state file under `render_folder` (its folders are made when missing, private as
  // the window makes them, so that they can be watched before the window first writes). `error`
  // says why nothing can be followed.
  CandidatePageFollower(std::filesystem::path render_folder, Handler handler,
                        std::error_code& error);
  CandidatePageFollower(const CandidatePageFollower&) = delete;
  CandidatePageFollower& operator=(const CandidatePageFollower&) = delete;

  // Readable when the window's folder changed; -1 when nothing can be followed.
  int descriptor() const { return inotify_ ? inotify_.get() : -1; }
  // Takes what the folder reported and hands on the page if it is new.
  void serve();
  // The page the file holds now, read afresh.
  std::optional<WindowPage> current() const;

 private:
  std::filesystem::path render_folder_;
  Handler handler_;
  UniqueFd inotify_;
  // What was handed on last: the window's sequence number, or nothing readable.
  std::optional<std::uint64_t> last_sequence_;
  bool handed_any_ = false;
};

}  // namespace platform::imk
