// The controller in the test's own process: its window in a registry the test clicks through,
// a scratch bundle whose strings show each key (so a test sees which text was looked up) or a
// staged program's own, and the log and the exit status it ends with.
#pragma once

#include <mutex>

#include "platform/bundle.h"
#include "platform/runloop.h"
#include "platform/ui/controls.h"
#include "platform/ui/progress_indicator.h"
#include "platform/ui/window_registry.h"
#include "platform/workspace.h"
#include "uninstaller/uninstaller_controller.h"
#include "uninstaller/path_removal.h"
#include "uninstaller/uninstaller_log.h"
#include "uninstaller_test_support.h"

namespace uninstaller_test {

using kepuninstaller::UninstallerController;
using kepuninstaller::Variant;

// Every text shows its key: "<KEY>", and a format "<KEY:%@>".
inline void write_marked_strings(const fs::path& bundle) {
  platform::plist::Dictionary strings;
  for (const char* key : {"IMKKEP_NOT_INSTALLED", "QUIT_TITLE", "AUTHORIZE", "SWITCH_SOURCE",
                          "KILL_PROCESS", "REMOVE_OBJECT", "REMOVE_USER", "REMOVE_DONE",
                          "UNKNOWN_ERROR", "NEEDS_ADMIN", "USER_DATA_KEPT_NO_HOME", "WINDOW_TITLE",
                          "UNINSTALL_TITLE", "CANCEL_TITLE", "KEEP_TITLE"}) {
    strings.set(key, std::string("<") + key + ">");
  }
  for (const char* key : {"REMOVE_IMKKEP_FAILED", "NEEDS_WRITE_ACCESS", "USER_DATA_KEPT_RUNNING",
                          "USER_DATA_KEPT_LINK"}) {
    strings.set(key, std::string("<") + key + ":%@>");
  }
  std::error_code error;
  fs::create_directories(bundle / "Contents/Resources/English.lproj");
  write_file(bundle / "Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>");
  ASSERT_TRUE(platform::plist::save_atomic(bundle / "Contents/Resources/English.lproj/Localizable.strings",
                                           platform::plist::Value(strings), error))
      << error.message();
}

class ControllerFixture : public ::testing::Test {
 protected:
  ControllerFixture() {
    kepuninstaller::set_log_sink([this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_.push_back(line);
    });
  }
  ~ControllerFixture() override {
    controller_.reset();
    kepuninstaller::set_log_sink(nullptr);
  }

  struct Options {
    uid_t effective_uid = 0;
    std::function<bool(const kepuninstaller::Target&, std::error_code&)> remove;
    kepuninstaller::Seconds step_wait{0.01};
    kepuninstaller::Seconds exit_wait{30};
    bool home_known = true;
    // A staged program whose strings the window shows; null for the marked ones.
    const char* shipped_bundle = nullptr;
  };

  void start(Variant variant, Options options) {
    if (options.shipped_bundle != nullptr) {
      bundle_ = platform::Bundle::at(options.shipped_bundle);
    } else {
      write_marked_strings(scratch_.path() / "Test.app");
      bundle_ = platform::Bundle::at(scratch_.path() / "Test.app");
    }
    ASSERT_TRUE(bundle_);
    UninstallerController::Host host{
        loop_,
        windows_,
        &*bundle_,
        [this](int status) { quit_status_ = status; },
        scratch_.root(),
        options.home_known ? std::optional<fs::path>(scratch_.home()) : std::nullopt,
        [uid = options.effective_uid] { return uid; },
        options.remove};
    controller_ = std::make_unique<UninstallerController>(
        variant, std::move(host), kepuninstaller::UninstallerSettings{options.step_wait, options.exit_wait});
    controller_->awakeFromNib();
  }
  void start(Variant variant) { start(variant, Options{}); }

  void click(const std::string& view) { ASSERT_EQ(windows_.perform("click Uninstaller " + view), "ok"); }

  // Runs the loop until the run has ended; false when it did not within the bound.
  bool wait_for_run_end() {
    return eventually([this] {
      loop_.run_for(std::chrono::milliseconds(10));
      return !controller_->is_working();
    });
  }

  template <typename T>
  T& view(const std::string& identifier) {
    auto* found = dynamic_cast<T*>(controller_->window().find_view(identifier));
    EXPECT_NE(found, nullptr) << identifier;
    return *found;
  }
  std::string status() { return view<platform::ui::TextField>("status").text(); }
  platform::ui::Button& button(const std::string& identifier) { return view<platform::ui::Button>(identifier); }
  platform::ui::ProgressIndicator& progress() { return view<platform::ui::ProgressIndicator>("progress"); }

  bool logged(const std::string& line) {
    std::lock_guard lock(log_mutex_);
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }
  std::vector<std::string> log_lines() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

  // The workspace requests of the run, as "verb argument".
  std::vector<std::string> workspace_requests() {
    std::error_code error;
    std::vector<std::string> requests;
    for (const std::vector<std::string>& fields : platform::workspace::read_log(error)) {
      std::string request;
      for (std::size_t i = 2; i < fields.size(); ++i) request += (i > 2 ? " " : "") + fields[i];
      requests.push_back(request);
    }
    return requests;
  }

  Scratch scratch_;
  platform::RunLoop loop_;
  platform::ui::WindowRegistry windows_;
  std::optional<platform::Bundle> bundle_;
  std::optional<int> quit_status_;
  std::unique_ptr<UninstallerController> controller_;

 private:
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// A removal that fails with `failure` for the input method's bundle only.
inline std::function<bool(const kepuninstaller::Target&, std::error_code&)> bundle_fails(const Scratch& scratch,
                                                                                         std::error_code failure) {
  return [bundle = scratch.bundle(), failure](const kepuninstaller::Target& target, std::error_code& error) {
    if (target.full() == bundle) {
      error = failure;
      return false;
    }
    return kepuninstaller::remove_target(target, error);
  };
}

}  // namespace uninstaller_test
