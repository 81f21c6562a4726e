/*
 * Runs one update look per session across two threads. The checker thread reads the schedule and
 * asks the service, and everything it learns reaches the loop's thread only through post, which
 * then redisplays and may end the session. The user defaults are shared by both threads under
 * defaults_mutex_. looked_, showing(), checks_over_ and updateInProgress_ together decide in
 * redisplay whether the session quits and with which status. make_windows builds the windows
 * lazily, before any action touches them.
 */
#include "updater/updater_controller.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/files.h"
#include "platform/net/http.h"
#include "platform/plist.h"
#include "platform/rtf.h"
#include "platform/ui/localized_strings.h"
#include "updater/host_reachable.h"
#include "updater/update_schedule.h"
#include "updater/updater_alerts.h"
#include "updater/updater_log.h"

namespace kepupdater {

namespace fs = std::filesystem;
using platform::plist::Value;

namespace {

constexpr const char* kQueryPath = "/IMKKEP/U5.php";

}  // namespace

KEPUpdaterController::KEPUpdaterController(Host host, UpdaterSettings settings)
    : host_(std::move(host)), settings_(std::move(settings)) {
  // A clock supplied by a test is kept; without one, the wall clock in whole seconds is used.
  if (!host_.now) host_.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

KEPUpdaterController::~KEPUpdaterController() {
  // Raising the abort flag before the joins lets a transfer under way end early instead of being
  // waited out.
  abort_download_ = true;
  if (checker_.joinable()) checker_.join();
  join_worker();
  // The alert is destroyed before both windows leave the registry, once the threads that could
  // post to them are joined.
  alert_.reset();
  for (platform::ui::Window* window : {window_.window.get(), downloadWindow_.window.get()}) {
    if (window != nullptr) host_.windows.remove(*window);
  }
}

std::string KEPUpdaterController::text(std::string_view key) const {
  // Without a bundle, the key itself is the text, and localized_string also falls back to the key.
  return host_.bundle != nullptr ? platform::ui::localized_string(*host_.bundle, key, key) : std::string(key);
}

TextOf KEPUpdaterController::text_of() const {
  // The function captures this, so it must not outlive the controller.
  return [this](std::string_view key) { return text(key); };
}

std::string KEPUpdaterController::format(std::string_view key, const std::vector<std::string>& values) const {
  return fill_in(text(key), values);
}

void KEPUpdaterController::awakeFromNib() {
  // The look runs off the loop's thread because the query blocks on the network; its results come
  // back through post.
  checker_ = std::thread([this] { checkForUpdate(); });
}

void KEPUpdaterController::make_windows() {
  // Only the update window is tested, because both windows are always made together.
  if (window_.window) return;
  window_ = make_update_window(text_of());
  downloadWindow_ = make_download_window(host_.loop, text_of());
  window_.window->set_delegate(this);
  downloadWindow_.window->set_delegate(this);
  window_.laterButton->set_action([this](platform::ui::Button&) { later(); });
  window_.ingoreButton->set_action([this](platform::ui::Button&) { skip(); });
  window_.updateButton->set_action([this](platform::ui::Button&) { download(); });
  downloadWindow_.stopDownloadButton->set_action([this](platform::ui::Button&) { stopDownload(); });
  downloadWindow_.installButton->set_action([this](platform::ui::Button&) { startInstall(); });
  // The windows are registered only after their delegates and actions are wired, and the
  // destructor removes them again.
  host_.windows.add(*window_.window);
  host_.windows.add(*downloadWindow_.window);
}

bool KEPUpdaterController::window_should_close(platform::ui::Window& window) {
  if (&window == window_.window.get()) {
    later();
    return true;
  }
  switch (stage_) {
    case Stage::Downloading:
    case Stage::Failed:
      stopDownload();
      break;
    case Stage::Downloaded:
      downloadWindow_.window->order_out();
      later();
      break;
    case Stage::Installing:
      downloadWindow_.window->order_out();
      redisplay();
      break;
  }
  // The window always closes; the stage only decides what the close means.
  return true;
}

void KEPUpdaterController::post(std::function<void()> task) {
  // Each task ends with redisplay, so the quit check sees what the task changed.
  tasks_.post([this, task = std::move(task)] {
    task();
    redisplay();
  });
}

void KEPUpdaterController::redisplay() {
  host_.windows.display_changed_windows();
  // Nothing ends before the checker has posted looked_, nor while a window or alert is still
  // before the user.
  if (!looked_ || showing()) return;
  // A web page chosen ends the looks of this run; the program waiting between looks hears so.
  if (checks_over_) {
    host_.quit(kChecksOverStatus);
  } else if (!updateInProgress_) {
    host_.quit(0);
  }
}

bool KEPUpdaterController::showing() const {
  const auto visible = [](const std::unique_ptr<platform::ui::Window>& window) {
    return window && window->is_visible();
  };
  // An alert counts only while it runs, so an answered alert no longer holds the session open.
  return visible(window_.window) || visible(downloadWindow_.window) || (alert_ && alert_->is_running());
}

// --- The checker -------------------------------------------------------------------------------

bool KEPUpdaterController::check_due() {
  std::optional<std::int64_t> last;
  {
    std::lock_guard<std::mutex> lock(defaults_mutex_);
    // A missing LastCheckTime makes a check due.
    last = host_.defaults.integer("LastCheckTime");
  }
  return kepupdater::check_due(last, host_.now(), settings_.check_interval);
}

void KEPUpdaterController::run_check() {
  uplog("Check the server ...");
  const std::int64_t now = host_.now();
  {
    std::lock_guard<std::mutex> lock(defaults_mutex_);
    // The time is stored before the query, so an unreachable or failing service still waits a full
    // interval before the next look.
    host_.defaults.set("LastCheckTime", Value(now));
    save_defaults();
  }
  updateInProgress_ = true;
  // The flag stays true only when an offer was posted, which keeps the session from quitting with
  // status 0 until the offer is settled.
  if (!isUpdateAvaiable()) updateInProgress_ = false;
}

void KEPUpdaterController::checkForUpdate() {
  updateInProgress_ = false;
  // Leftover partial packages are cleared at every start, even when automatic updates are off.
  remove_dead_partials(package_path());
  if (automatic_updates_off(host_.home)) {
    uplog("Automatic updates are off; the updater ends.");
    // Quit is posted rather than called, because it must run on the loop's thread.
    post([this] { host_.quit(0); });
    return;
  }
  if (check_due()) run_check();
  // This is posted after run_check returns, so any offer task was posted before it.
  post([this] { looked_ = true; });
}

std::optional<KEPUpdaterController::Offer> KEPUpdaterController::query() {
  // A quick reachability test with its own timeout runs first, so an offline machine does not wait
  // out the query timeout.
  if (!host_available(settings_.service_url, millis(settings_.resolve_timeout))) {
    uplog("Can not connect to update server ...");
    return std::nullopt;
  }
  platform::net::FetchOptions options;
  options.user_agent = user_agent();
  options.connect_timeout = millis(settings_.query_timeout);
  // Connect and total share one limit, so the whole reply must arrive within query_timeout.
  options.total_timeout = millis(settings_.query_timeout);
  options.max_body_bytes = kMaxReplyBytes;
  const std::string address = settings_.service_url + kQueryPath;
  uplog("Download version information from '%s'...", address.c_str());
  const platform::net::FetchResult reply = platform::net::fetch(address, options);
  uplog("Download return :%d", reply.ok() ? 0 : static_cast<int>(reply.error));
  if (reply.error == platform::net::FetchError::TooLarge) {
    uplog("Returned data invalid. [more than %zu]", kMaxReplyBytes);
    return std::nullopt;
  }
  if (!reply.ok()) return std::nullopt;
  std::string why;
  std::optional<Release> release = parse_reply(reply.body, &why);
  if (!release) {
    uplog("%s", why.c_str());
    return std::nullopt;
  }

  const fs::path input_method = platform::files::under_root("/Library/Input Methods/IMKKEP.app");
  const std::optional<std::string> installed_text = installed_version_text(input_method);
  const std::optional<Version> offered = parse_version(release->version, false);
  // The installed version is parsed with true and the offered one with false; if either fails, the
  // look ends.
  const std::optional<Version> installed = installed_text ? parse_version(*installed_text, true) : std::nullopt;
  if (!offered || !installed) {
    uplog("Version count invalid...");
    return std::nullopt;
  }
  Offer offer;
  offer.key = offered->key();
  bool skipped = false;
  {
    std::lock_guard<std::mutex> lock(defaults_mutex_);
    if (const platform::plist::Array* skips = host_.defaults.array("SkipVersion")) {
      // The offer's key is matched exactly against each stored skipped entry.
      for (const Value& value : *skips) skipped = skipped || value.string_value() == offer.key;
    }
  }
  if (skipped) return std::nullopt;
  uplog("Compare[%s][%s]", offer.key.c_str(), installed->key().c_str());
  // Any offer that is_newer rejects ends the look quietly.
  if (!is_newer(*offered, *installed)) return std::nullopt;

  offer.status_text = format("NEW_UPDATE_AVAIABLE", {offered->readable(), installed->readable()});

  platform::net::FetchOptions note_options = options;
  // Only the size limit changes for the note; the agent and timeouts are reused from the query.
  note_options.max_body_bytes = 1u << 20;
  const platform::net::FetchResult note = platform::net::fetch(release->note_url, note_options);
  const std::optional<std::string> note_text = note.ok() ? platform::rtf_plain_text(note.body) : std::nullopt;
  // A note that cannot be fetched or converted from RTF shows NO_RELEASE_NOTE and never blocks the
  // offer.
  offer.note_text = note_text ? *note_text : text("NO_RELEASE_NOTE");
  offer.release = std::move(*release);
  return offer;
}

bool KEPUpdaterController::isUpdateAvaiable() {
  std::optional<Offer> offer = query();
  if (!offer) return false;
  // The offer moves into the task, because show_offer builds windows and must run on the loop's
  // thread.
  post([this, offer = std::move(*offer)]() mutable { show_offer(std::move(offer)); });
  return true;
}

void KEPUpdaterController::show_offer(Offer offer) {
  // These fields are what the later skip, download and install actions read.
  currentVersion = offer.key;
  currentMD5 = offer.release.md5;
  currentURL = offer.release.package_url;
  redirectFlag = offer.release.open_in_browser;
  make_windows();
  show_release(window_, std::move(offer.status_text), std::move(offer.note_text));
  uplog("Now show update window...");
  place_window(*window_.window);
  // The window is raised to the modal panel level so the offer stays above ordinary windows.
  window_.window->set_level(platform::ui::kModalPanelWindowLevel);
  window_.window->make_key_and_order_front();
}

// --- The update window ---------------------------------------------------------------------------

void KEPUpdaterController::later() {
  make_windows();
  window_.window->order_out();
  updateInProgress_ = false;
  redisplay();
}

void KEPUpdaterController::skip() {
  make_windows();
  // The lock covers the whole read, append and write of SkipVersion against the checker's read. A
  // key skipped twice is simply appended again.
  std::lock_guard<std::mutex> lock(defaults_mutex_);
  platform::plist::Array skipped;
  if (const platform::plist::Array* stored = host_.defaults.array("SkipVersion")) skipped = *stored;
  skipped.emplace_back(currentVersion);
  host_.defaults.set("SkipVersion", Value(std::move(skipped)));
  save_defaults();
  updateInProgress_ = false;
  window_.window->order_out();
  redisplay();
}

void KEPUpdaterController::save_defaults() {
  std::error_code error;
  // A failed save is only logged; the defaults in memory keep the change.
  if (!host_.defaults.synchronize(error)) uplog("Cannot save the updater's settings: %s", error.message().c_str());
}

void KEPUpdaterController::show_alert(const char* message_key) {
  // The old alert is destroyed before the new one is made, since both take the same window name.
  alert_.reset();
  alert_ = make_failure_alert(host_.windows, host_.loop, text_of(), message_key);
  // Its answer may end the round (see redisplay).
  alert_->begin([this](int) { post([] {}); });
}

}  // namespace kepupdater
