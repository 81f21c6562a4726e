// The software updater's controller, one look per session: a checker thread that asks the
// update service, unless the last look is within the check interval, whether a newer release
// exists; the update window that offers it; the download of the package with its progress; and
// the install, which checks the package's MD5 digest before anything is unpacked, unpacks it
// through the checked unpacking and hands the disk image inside to the workspace. The session
// ends (Host::quit) once the look and whatever it showed are over; the waiting between looks is
// another program's.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/scoped_tasks.h"
#include "platform/ui/alert.h"
#include "platform/ui/user_defaults.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"
#include "updater/package_file.h"
#include "updater/release_info.h"
#include "updater/updater_settings.h"
#include "updater/updater_texts.h"
#include "updater/updater_windows.h"

namespace kepupdater {

class KEPUpdaterController : private platform::ui::WindowDelegate {
 public:
  struct Host {
    platform::RunLoop& loop;
    platform::ui::WindowRegistry& windows;
    // The program's bundle, for its interface strings; may be null.
    const platform::Bundle* bundle = nullptr;
    platform::ui::UserDefaults& defaults;
    // Ends the program with the status; called on the loop's thread.
    std::function<void(int status)> quit;
    // The Unix time now; time(nullptr) unless a test says.
    std::function<std::int64_t()> now;
    // The user's home folder: its Library/KEP holds the settings, the package and its contents.
    std::filesystem::path home;
  };

  KEPUpdaterController(Host host, UpdaterSettings settings);
  // Stops any transfer under way and waits for the checker and the transfer or install.
  ~KEPUpdaterController() override;
  KEPUpdaterController(const KEPUpdaterController&) = delete;
  KEPUpdaterController& operator=(const KEPUpdaterController&) = delete;

  // Starts the look on the checker thread. The windows are made when first needed: a look that
  // finds nothing new holds no fonts or pictures.
  void awakeFromNib();

  // The windows' actions.
  void later();
  void skip();
  void download();
  void stopDownload();
  void startInstall();

  bool update_in_progress() const { return updateInProgress_.load(); }
  UpdateWindow& update_window() {
    make_windows();
    return window_;
  }
  DownloadWindow& download_window() {
    make_windows();
    return downloadWindow_;
  }

 private:
  struct Offer {
    Release release;
    std::string key;
    std::string status_text;
    std::string note_text;
  };

  // Closing the update window is "later"; closing the download window is "stop" while the
  // package is on its way (or "OK" once it failed), "later" once it is whole, and only hides
  // the window while the install runs, which ends the session when it is over.
  bool window_should_close(platform::ui::Window& window) override;
  // Builds both windows once, on the loop's thread.
  void make_windows();

  std::string text(std::string_view key) const;
  // text() for the windows and alerts that look their texts up themselves.
  TextOf text_of() const;
  // The text of `key` with each "%@" replaced by the next of `values`.
  std::string format(std::string_view key, const std::vector<std::string>& values) const;
  std::filesystem::path data_folder() const { return host_.home / "Library/KEP"; }
  std::filesystem::path package_path() const { return kepupdater::package_path(host_.home); }

  // The checker thread: the session's one look, then the session ends once nothing it showed
  // is before the user.
  void checkForUpdate();
  bool check_due();
  // Asks the service, after noting the time; shows an offer when there is one.
  void run_check();
  // Whether a window or alert is still before the user.
  bool showing() const;
  bool isUpdateAvaiable();
  std::optional<Offer> query();
  void show_offer(Offer offer);

  // Runs `task` on the loop's thread while the controller lives, then shows what it changed.
  void post(std::function<void()> task);
  // Writes the files of every window that changed, as a person would see it at once.
  void redisplay();

  // Run on the loop's thread.
  void show_alert(const char* message_key);
  // With defaults_mutex_ held.
  void save_defaults();
  // The transfer, on the worker thread: why the package could not be fetched, or empty with
  // its digest in `md5`.
  std::string fetch_package(const std::string& address, std::string& md5);
  // Called on the transfer's thread: the latest figures, shown by one pending loop task at a
  // time however fast pieces arrive.
  void report_progress(std::uint64_t received, std::optional<std::uint64_t> total);
  void download_progress(std::uint64_t received, std::optional<std::uint64_t> total);
  void download_failed(const std::string& why);
  void download_finished(const std::string& md5);
  // The package's digest: the one computed while it arrived when the file is still the one
  // written then, else read again.
  std::optional<std::string> package_md5() const;
  void ask_to_eject(int asked);
  void install_step(const char* status_key);
  void install_failed(const char* message_key);
  void install_done();

  // The install's worker: verify, unpack, hand over the disk image.
  void install();
  void join_worker();

  Host host_;
  UpdaterSettings settings_;
  UpdateWindow window_;
  DownloadWindow downloadWindow_;
  std::unique_ptr<platform::ui::Alert> alert_;

  std::string currentVersion;
  std::string currentURL;
  std::string currentMD5;
  std::int64_t downloadedBytes = 0;
  // What the download wrote: its digest and the file's identity, so the install can tell the
  // package has not changed since.
  struct WrittenPackage {
    std::string md5;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0;
  };
  std::optional<WrittenPackage> written_;
  std::atomic<bool> progress_pending_{false};
  std::atomic<std::uint64_t> progress_received_{0};
  // The announced length plus one; zero while unknown.
  std::atomic<std::uint64_t> progress_total_plus_one_{0};
  // Where the download window's work stands; loop thread.
  enum class Stage { Downloading, Failed, Downloaded, Installing };
  Stage stage_ = Stage::Downloading;
  bool redirectFlag = false;
  std::atomic<bool> updateInProgress_{false};
  // Set once the user chose a web page: no further looks in this run.
  std::atomic<bool> checks_over_{false};
  // Loop thread: the session's one look is over.
  bool looked_ = false;

  // The user defaults are read and written by the checker and by the windows' actions.
  std::mutex defaults_mutex_;
  std::atomic<bool> abort_download_{false};
  std::thread checker_;
  std::thread worker_;
  // Last, so it goes first, once the threads that post through it are joined: what they
  // posted and did not run yet never runs.
  platform::ScopedTasks tasks_{host_.loop};
};

}  // namespace kepupdater
