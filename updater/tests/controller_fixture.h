// The controller in the test's own process against a kep-httpd serving the release reply, its
// note and its package; its windows in a registry the test clicks through. Each start() is a
// session of its own, which looks once and records its end in quit_status_. Without the staged
// bundle every text shows its key (so a test sees which text was looked up); with it
// (use_shipped_strings), the texts the program ships.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/testing/zip_fixture.h"
#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/window_registry.h"
#include "platform/workspace.h"
#include "platform/testing/http_test_server.h"
#include "updater/file_md5.h"
#include "updater/tests/updater_test_support.h"
#include "updater/updater_controller.h"
#include "updater/updater_log.h"

namespace updater_test {

using namespace std::chrono_literals;
using kepupdater::KEPUpdaterController;

// What the service answers; each rule is a kep-httpd rule line without its path.
struct Served {
  // The offered version's four parts.
  std::string version = "1 2 1 B";
  std::string note_rule = "length {\\\\rtf1 Faster typing.}";
  // The package's address; the served package unless set.
  std::string package_url;
  std::string package_rule = "length @package.zip";
  // The digest the reply states; the package's own unless set.
  std::string digest;
  // The package's entries; a disk image and a read-me unless set.
  std::vector<platform::archive::testing::ZipEntry> entries;
};

class ControllerFixture : public ::testing::Test {
 protected:
  ControllerFixture() {
    settings_.check_interval = kepupdater::Seconds(0);  // every look asks, unless a test says
    kepupdater::set_log_sink([this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_.push_back(line);
    });
  }
  ~ControllerFixture() override {
    controller_.reset();
    kepupdater::set_log_sink(nullptr);
  }

  // The staged program's interface strings instead of the keys.
  void use_shipped_strings() {
    bundle_ = platform::Bundle::at(KEP_SOFTWARE_UPDATER_BUNDLE);
    ASSERT_TRUE(bundle_) << KEP_SOFTWARE_UPDATER_BUNDLE;
  }

  // A package served with the reply naming it, its note and its digest as `served` says.
  void serve(Served served = {}) {
    if (served.entries.empty()) served.entries = {{"KEP.dmg", std::string(300000, 'd')}, {"ReadMe.txt", "read me"}};
    const fs::path package = server_.folder() / "package.zip";
    platform::archive::testing::write_zip(package, served.entries);
    const std::string digest = served.digest.empty() ? *kepupdater::file_md5(package) : served.digest;
    const std::string package_url =
        served.package_url.empty() ? server_.url("/get/package.zip") : served.package_url;
    reply_ = "x|" + served.version + "|" + package_url + "|" + server_.url("/note.rtf") + "|" + digest;
    server_.set_rules("/IMKKEP/U5.php length " + reply_ + "\n/note.rtf " + served.note_rule + "\n" +
                      "/get/package.zip " + served.package_rule + "\n");
  }

  void start() {
    settings_.service_url = server_.url("");
    quit_status_.reset();
    std::error_code error;
    defaults_ = platform::ui::UserDefaults::open(kepupdater::kBundleIdentifier, error);
    ASSERT_TRUE(defaults_) << error.message();
    controller_ = std::make_unique<KEPUpdaterController>(
        KEPUpdaterController::Host{loop_, windows_, bundle_ ? &*bundle_ : nullptr, *defaults_,
                                   [this](int status) { quit_status_ = status; }, nullptr, scratch_.home()},
        settings_);
    controller_->awakeFromNib();
  }

  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      loop_.run_for(10ms);
      if (done()) return true;
    }
    return false;
  }
  bool offered() {
    return run_until([this] { return controller_->update_window().window->is_visible(); });
  }
  // Whether the session ended (its status in quit_status_) within the bound.
  bool session_ended() {
    return run_until([this] { return quit_status_.has_value(); });
  }
  void click(const std::string& window, const std::string& view) {
    ASSERT_EQ(windows_.perform("click " + window + " " + view), "ok");
  }
  bool logged(const std::string& part) {
    std::lock_guard lock(log_mutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
  // The log so far, a line each, for a failure's message.
  std::string dump_log() {
    std::lock_guard lock(log_mutex_);
    std::string text;
    for (const std::string& line : log_) text += line + "\n";
    return text;
  }
  std::vector<std::string> workspace_requests() {
    std::error_code error;
    std::vector<std::string> requests;
    for (const auto& fields : platform::workspace::read_log(error)) {
      std::string request;
      for (std::size_t i = 2; i < fields.size(); ++i) request += (i > 2 ? " " : "") + fields[i];
      requests.push_back(request);
    }
    return requests;
  }
  platform::ui::Alert* alert(const char* name) { return dynamic_cast<platform::ui::Alert*>(windows_.find(name)); }
  bool alert_running(const char* name) {
    return run_until([&] { return alert(name) != nullptr && alert(name)->is_running(); });
  }
  // Downloads the offered package and starts the install.
  void download_and_install() {
    click("Update", "updateButton");
    auto& w = controller_->download_window();
    ASSERT_TRUE(run_until([&] { return !w.installButton->is_hidden(); })) << w.downloadStatus->text();
    click("Download", "installButton");
  }

  Scratch scratch_;
  kep_httpd::TestHttpServer server_{""};
  kepupdater::UpdaterSettings settings_;
  std::string reply_;
  platform::RunLoop loop_;
  platform::ui::WindowRegistry windows_;
  std::optional<platform::Bundle> bundle_;
  std::optional<platform::ui::UserDefaults> defaults_;
  std::optional<int> quit_status_;
  std::unique_ptr<KEPUpdaterController> controller_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

}  // namespace updater_test
