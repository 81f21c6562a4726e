// The updater's download and install: the package fetched with its progress shown, then checked,
// unpacked and handed to the workspace on a worker thread.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <system_error>

#include "platform/archive/zip_unpack.h"
#include "platform/files.h"
#include "platform/net/file_download.h"
#include "platform/net/http.h"
#include "platform/workspace.h"
#include "updater/file_md5.h"
#include "updater/updater_alerts.h"
#include "updater/updater_controller.h"
#include "updater/updater_log.h"

namespace kepupdater {

namespace fs = std::filesystem;
using platform::plist::Value;

namespace {

constexpr const char* kVolume = "/Volumes/KEP.localized";
constexpr const char* kInstaller = "Installer.mpkg";
constexpr const char* kUnpackedFolder = ".Updater";
// How often the eject question is asked again while the volume stays.
constexpr int kMaxEjectQuestions = 3;

}  // namespace

// --- Download ------------------------------------------------------------------------------------

void KEPUpdaterController::download() {
  // make_windows runs first because every path below touches window_ or downloadWindow_, and this
  // method can be the first one to need them.
  make_windows();
  window_.window->order_out();
  // When the offer points to a web page instead of a package, the page is opened and nothing is
  // downloaded. The check time is still stored and checks_over_ is set, so no further look
  // follows.
  if (redirectFlag) {
    std::error_code error;
    if (!platform::workspace::open_url(currentURL, error)) uplog("Cannot open %s: %s", currentURL.c_str(), error.message().c_str());
    {
      // The set and the save happen under one hold of defaults_mutex_, so other holders of that
      // mutex never see the new value without its save.
      std::lock_guard<std::mutex> lock(defaults_mutex_);
      host_.defaults.set("LastCheckTime", Value(host_.now()));
      save_defaults();
    }
    checks_over_ = true;
    redisplay();
    return;
  }
  // An address that is_allowed_address rejects never reaches the fetch. The update ends at once
  // with an alert.
  if (!platform::net::is_allowed_address(currentURL)) {
    updateInProgress_ = false;
    show_alert("INIT_DOWNLOAD_FAILED");
    redisplay();
    return;
  }
  // An older package stays until the new one is whole.
  written_.reset();
  // written_ was cleared above, so package_md5 cannot pair an earlier file's digest with this
  // download until download_finished records the new one.
  stage_ = Stage::Downloading;
  DownloadWindow& w = downloadWindow_;
  w.stopDownloadButton->set_title(text("BUTTON_STOP"));
  w.stopDownloadButton->set_hidden(false);
  w.installButton->set_hidden(true);
  // The install button is enabled again because startInstall disables it. It stays hidden until
  // download_finished shows it.
  w.installButton->set_enabled(true);
  begin_progress(w);
  show_status(w, text("START_DOWNLOAD"));
  w.window->set_title(text("DOWNLOAD_TITLE"));
  place_window(*w.window);
  w.window->make_key_and_order_front();
  downloadedBytes = 0;
  redisplay();

  // Only one worker exists at a time. Assigning to a still-joinable std::thread calls
  // std::terminate, so any earlier fetch or install thread is joined first.
  join_worker();
  // Both flags start clear for this run. progress_pending_ must be false or the first progress
  // report would never post a task.
  abort_download_ = false;
  progress_pending_ = false;
  // The thread gets its own copy of the address, so it never reads currentURL while the main
  // thread may change it.
  const std::string address = currentURL;
  worker_ = std::thread([this, address] {
    std::string md5;
    const std::string why = fetch_package(address, md5);
    // abort_download_ is checked on the worker and again inside the posted task, because
    // stopDownload can set it between the post and the run. An aborted download reports neither
    // success nor failure.
    if (abort_download_) return;
    post([this, why, md5] {
      if (abort_download_) return;
      // An empty reason means success: fetch_package answers {} only with an ok result and a
      // digest.
      if (why.empty()) {
        download_finished(md5);
      } else {
        download_failed(why);
      }
    });
  });
}

// This runs on the worker thread. It answers an empty string on success, with md5 filled from the
// download, and otherwise a readable reason. Each timeout comes through millis, so a 60-second
// setting becomes 60000 ms.
std::string KEPUpdaterController::fetch_package(const std::string& address, std::string& md5) {
  platform::net::FetchOptions options;
  options.user_agent = user_agent();
  options.connect_timeout = millis(settings_.download_connect_timeout);
  options.total_timeout = millis(settings_.download_total_timeout);
  options.idle_timeout = millis(settings_.download_idle_timeout);
  options.max_body_bytes = static_cast<std::uint64_t>(settings_.max_package_bytes);
  // The fetch sees stopDownload in two ways: through this flag, and through the progress callback
  // answering false.
  options.abort = &abort_download_;
  options.progress = [this](std::uint64_t received, std::optional<std::uint64_t> total) {
    report_progress(received, total);
    return !abort_download_.load();
  };
  std::error_code error;
  // The data folder is made owner-only (0700) before the lock or the package is written.
  if (!platform::files::make_directories(data_folder(), 0700, error)) return error.message();
  // Held until the package is whole under its name or the partial is gone.
  const std::optional<PackageDownloadLock> lock = PackageDownloadLock::acquire(package_path(), error);
  // resource_unavailable_try_again is taken to mean that another session holds the lock. Any other
  // error passes on its own message.
  if (!lock) {
    return error == std::errc::resource_unavailable_try_again ? "another session is downloading the package"
                                                               : error.message();
  }
  const platform::net::FileDownload download = platform::net::fetch_to_file(address, options, package_path());
  // Success needs both an ok result and a digest. An ok result without md5 falls through to the
  // error text below.
  if (download.result.ok() && download.md5) {
    md5 = *download.md5;
    return {};
  }
  // The result's own message is used when there is one; otherwise the text for its error code.
  return download.result.message.empty() ? platform::net::error_text(download.result.error) : download.result.message;
}

void KEPUpdaterController::report_progress(std::uint64_t received, std::optional<std::uint64_t> total) {
  progress_received_ = received;
  // The total is stored plus one, so a single value also says "unknown". A total of 1000 is stored
  // as 1001, and an unknown total as 0.
  progress_total_plus_one_ = total ? *total + 1 : 0;
  // If a task is already posted and has not yet run, only the stored values change, and that task
  // shows the newest ones. So at most one progress task waits on the loop.
  if (progress_pending_.exchange(true)) return;
  post([this] {
    // The flag is cleared before the values are read, so a report that arrives during the read
    // posts a fresh task instead of being lost.
    progress_pending_ = false;
    const std::uint64_t total_plus_one = progress_total_plus_one_;
    download_progress(progress_received_,
                      total_plus_one > 0 ? std::optional<std::uint64_t>(total_plus_one - 1) : std::nullopt);
  });
}

void KEPUpdaterController::download_progress(std::uint64_t received, std::optional<std::uint64_t> total) {
  // Progress tasks posted before a stop are dropped once the abort flag is set.
  if (abort_download_) return;
  downloadedBytes = static_cast<std::int64_t>(received);
  show_progress(downloadWindow_, received, total);
}

void KEPUpdaterController::download_failed(const std::string& why) {
  uplog("The package could not be downloaded: %s", why.c_str());
  stage_ = Stage::Failed;
  updateInProgress_ = false;
  fail_progress(downloadWindow_);
  // The stop button stays visible, retitled OK, while the status line shows the reason.
  downloadWindow_.stopDownloadButton->set_title(text("BUTTON_TITLE_OK"));
  show_status(downloadWindow_, format("DOWNLOAD_FAILED", {why}));
}

namespace {

// lstat does not follow links, so found is false for a symlink, a directory or a missing path. st
// is meaningful only when found is true.
struct stat identity_of(const fs::path& path, bool& found) {
  struct stat st {};
  found = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return st;
}

}  // namespace

void KEPUpdaterController::download_finished(const std::string& md5) {
  uplog("Download finished");
  bool found = false;
  const struct stat st = identity_of(package_path(), found);
  // If the package has vanished after a successful fetch, no install is offered.
  if (!found) {
    updateInProgress_ = false;
    show_alert("READ_DOWNLOAD_FAILED");
    return;
  }
  stage_ = Stage::Downloaded;
  // The file's identity is recorded next to the digest: device, inode, size and modification time
  // in nanoseconds. For example, tv_sec 10 and tv_nsec 5 give 10000000005. package_md5 compares
  // against this record.
  written_ = WrittenPackage{md5, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                            static_cast<std::uint64_t>(st.st_size),
                            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  end_progress(downloadWindow_);
  downloadWindow_.stopDownloadButton->set_hidden(true);
  downloadWindow_.installButton->set_hidden(false);
  uplog("Download KEP package did finished.");
  downloadWindow_.window->make_key_and_order_front();
}

void KEPUpdaterController::stopDownload() {
  make_windows();
  // Setting the flag stops the fetch and any tasks it posted. The thread itself is joined later,
  // by join_worker, before the next worker starts.
  abort_download_ = true;
  updateInProgress_ = false;
  window_.window->order_out();
  downloadWindow_.downloadProgress->stop_animation();
  downloadWindow_.window->order_out();
  redisplay();
}

// The stored digest is trusted only while the file has the same device, inode, size and nanosecond
// time as at the end of the download. Any difference, such as a replaced, touched or removed file,
// means the file is hashed again with file_md5, which may answer nullopt.
std::optional<std::string> KEPUpdaterController::package_md5() const {
  bool found = false;
  const struct stat st = identity_of(package_path(), found);
  if (written_ && found && static_cast<std::uint64_t>(st.st_dev) == written_->device &&
      static_cast<std::uint64_t>(st.st_ino) == written_->inode &&
      static_cast<std::uint64_t>(st.st_size) == written_->size &&
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == written_->modified_ns) {
    return written_->md5;
  }
  return file_md5(package_path());
}

void KEPUpdaterController::join_worker() {
  // join blocks the caller until the worker ends; download and ask_to_eject call this on the main
  // thread.
  if (worker_.joinable()) worker_.join();
}

// --- Install -------------------------------------------------------------------------------------

void KEPUpdaterController::startInstall() {
  make_windows();
  uplog("Start install...");
  stage_ = Stage::Installing;
  DownloadWindow& w = downloadWindow_;
  w.window->make_key_and_order_front();
  w.stopDownloadButton->set_hidden(true);
  // The install button stays visible but disabled, so it cannot start a second install.
  w.installButton->set_enabled(false);
  w.downloadProgress->set_indeterminate(true);
  w.downloadProgress->start_animation();
  show_status(w, text("START_INSTALL"));
  w.window->set_title(text("INSTALL_TITLE"));
  // The count of eject questions starts at zero.
  ask_to_eject(0);
  redisplay();
}

// A volume of an earlier install still mounted would hide the new one. Nothing here can eject
// it, so the user is asked to, a few times at most.
void KEPUpdaterController::ask_to_eject(int asked) {
  const fs::path volume = platform::files::under_root(kVolume);
  std::error_code error;
  // An error from exists reads as false, so a volume that cannot be checked counts as absent and
  // the install starts on a fresh worker.
  if (!fs::exists(volume, error)) {
    uplog("Start progress...");
    join_worker();
    worker_ = std::thread([this] { install(); });
    return;
  }
  // The volume is asked about at asked = 0, 1 and 2. If it is still there on the call with 3, the
  // install stops with only a log line.
  if (asked >= kMaxEjectQuestions) {
    uplog("The volume %s stays mounted; the install stops.", volume.c_str());
    downloadWindow_.window->order_out();
    updateInProgress_ = false;
    return;
  }
  // The previous alert is destroyed before a new one is made.
  alert_.reset();
  alert_ = make_eject_alert(host_.windows, host_.loop, text_of(), volume.filename().string());
  const int cancel = alert_->return_code("BUTTON_CANCEL");
  alert_->begin([this, asked, cancel](int code) {
    // The answer is handled on the loop. Any answer other than cancel checks the volume again.
    post([this, asked, cancel, code] {
      if (code == cancel) {
        downloadWindow_.window->order_out();
        updateInProgress_ = false;
        return;
      }
      ask_to_eject(asked + 1);
    });
  });
}

void KEPUpdaterController::install_step(const char* status_key) {
  // The worker never touches windows directly: these helpers post that work to the loop.
  post([this, status_key] { show_status(downloadWindow_, text(status_key)); });
}

void KEPUpdaterController::install_failed(const char* message_key) {
  post([this, message_key] {
    downloadWindow_.window->order_out();
    updateInProgress_ = false;
    show_alert(message_key);
  });
}

void KEPUpdaterController::install_done() {
  post([this] {
    updateInProgress_ = false;
    downloadWindow_.downloadProgress->stop_animation();
    downloadWindow_.window->order_out();
  });
}

// This runs on the worker. It verifies the digest, unpacks, finds the disk image, mounts it, opens
// the volume, opens the installer and then removes the package. Each failure logs, posts an alert
// and stops.
void KEPUpdaterController::install() {
  install_step("VERIFY_PACKAGE");
  const std::optional<std::string> digest = package_md5();
  // An unreadable package fails the check just as a mismatched digest does.
  if (!digest || *digest != currentMD5) {
    uplog("The package's MD5 digest %s is not the service's %s.", digest ? digest->c_str() : "(unreadable)",
          currentMD5.c_str());
    install_failed("VERIFY_FAILED");
    return;
  }
  install_step("EXPAND_PACKAGE");
  const fs::path unpacked = data_folder() / kUnpackedFolder;
  // The package may be as large as a download may be, and so may what it holds.
  platform::archive::Limits limits;
  // Both the per-entry cap and the total cap equal the download cap, which is 512 MiB by default.
  limits.max_entry_bytes = limits.max_total_bytes = static_cast<std::uint64_t>(settings_.max_package_bytes);
  const platform::archive::Failure failure = platform::archive::unpack(package_path().string(), unpacked, limits);
  if (failure.status != platform::archive::kUnpacked) {
    uplog("The package cannot be unpacked: %s", failure.message.c_str());
    install_failed("CANNOT_INSTALL");
    return;
  }
  std::error_code error;
  std::optional<fs::path> image;
  for (const fs::directory_entry& entry : platform::files::list_directory(unpacked, error)) {
    // Errors from the per-entry checks count as false. The first regular non-link .dmg in listing
    // order is used. is_regular_file follows links, so the is_symlink test is what excludes links
    // to files.
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored) && entry.path().extension() == ".dmg") {
      image = entry.path();
      break;
    }
  }
  // A listing error is checked only after the loop.
  if (error || !image) {
    uplog("The package holds no disk image.");
    install_failed("CANNOT_INSTALL");
    return;
  }
  install_step("ATTACH_PACKAGE");
  const fs::path volume = platform::files::under_root(kVolume);
  // If mounting fails, opening the volume is not tried; both steps report through one error.
  if (!platform::workspace::mount_disk_image(*image, error) ||
      !platform::workspace::open_document(volume, "", error)) {
    uplog("The disk image cannot be handed over: %s", error.message().c_str());
    install_failed("CANNOT_INSTALL");
    return;
  }
  install_step("LAUNCH_INSTALLER");
  if (!platform::workspace::open_document(volume / kInstaller, "Installer", error)) {
    uplog("The installer cannot be opened: %s", error.message().c_str());
    install_failed("CANNOT_INSTALL");
    return;
  }
  // The package was only the way to the disk image, which stays for the volume and the
  // installer running from it; a later offer downloads its own package.
  if (fs::remove(package_path(), error)) uplog("Removed the installed package %s.", package_path().c_str());
  install_done();
}

}  // namespace kepupdater
