#include "candidate_page_watch.h"

#include <cstdio>
#include <utility>

namespace kep_ibus {

CandidatePageWatch::CandidatePageWatch(std::filesystem::path render_folder, Handler handler)
    : render_folder_(std::move(render_folder)), handler_(std::move(handler)) {
  GFile* file = g_file_new_for_path(platform::imk::candidate_state_path(render_folder_).c_str());
  GError* error = nullptr;
  // The window replaces the file whole (a rename), which a monitor of the file itself reports
  // as its creation; the folder is watched for that by GLib.
  monitor_ = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, &error);
  g_object_unref(file);
  if (monitor_ == nullptr) {
    std::fprintf(stderr, "kep-ibus: the candidate page cannot be followed: %s\n",
                 error != nullptr ? error->message : "no file monitor");
    g_clear_error(&error);
    return;
  }
  g_signal_connect(monitor_, "changed", G_CALLBACK(on_changed), this);
}

CandidatePageWatch::~CandidatePageWatch() {
  if (monitor_ == nullptr) return;
  g_file_monitor_cancel(monitor_);
  g_signal_handlers_disconnect_by_data(monitor_, this);
  g_object_unref(monitor_);
}

std::optional<platform::imk::WindowPage> CandidatePageWatch::current() const {
  return platform::imk::read_window_page(render_folder_);
}

void CandidatePageWatch::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent,
                                    gpointer self) {
  static_cast<CandidatePageWatch*>(self)->changed();
}

void CandidatePageWatch::changed() {
  std::optional<platform::imk::WindowPage> page = current();
  // One write is reported more than once (created, changed, done): each page is handed on once.
  std::optional<std::uint64_t> sequence;
  if (page) sequence = page->sequence;
  if (handed_any_ && sequence == last_sequence_) return;
  handed_any_ = true;
  last_sequence_ = sequence;
  handler_(page);
}

}  // namespace kep_ibus
