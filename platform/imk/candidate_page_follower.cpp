#include "platform/imk/candidate_page_follower.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/runtime_dir.h"

namespace platform::imk {

CandidatePageFollower::CandidatePageFollower(std::filesystem::path render_folder, Handler handler,
                                             std::error_code& error)
    : render_folder_(std::move(render_folder)), handler_(std::move(handler)) {
  const std::filesystem::path folder = candidate_state_path(render_folder_).parent_path();
  // Made as the window makes them: private, or the window refuses to write into them.
  if (!runtime::make_private_directory(folder.parent_path(), false, error) ||
      !runtime::make_private_directory(folder, false, error)) {
    return;
  }
  inotify_.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  // The window replaces the file whole (a rename into the folder): the folder is watched.
  if (!inotify_ || inotify_add_watch(inotify_.get(), folder.c_str(),
                                     IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) < 0) {
    error = {errno, std::generic_category()};
    inotify_.reset();
  }
}

std::optional<WindowPage> CandidatePageFollower::current() const {
  return read_window_page(render_folder_);
}

void CandidatePageFollower::serve() {
  if (!inotify_) return;
  // The events only say that something changed: they are drained and the file read once.
  alignas(inotify_event) char events[4096];
  while (::read(inotify_.get(), events, sizeof events) > 0) {
  }
  std::optional<WindowPage> page = current();
  // One write is reported by several events, and other files of the folder change too: each
  // page is handed on once.
  std::optional<std::uint64_t> sequence;
  if (page) sequence = page->sequence;
  if (handed_any_ && sequence == last_sequence_) return;
  handed_any_ = true;
  last_sequence_ = sequence;
  handler_(page);
}

}  // namespace platform::imk
