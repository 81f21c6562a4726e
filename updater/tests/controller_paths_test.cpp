// The controller's other ways through: what its windows' files show without any control
// command, the ways the user leaves, the web-page reply, failed downloads and notes, the
// install limits and the skipped versions.
#include <memory>
#include <string>
#include <vector>

#include "platform/plist.h"
#include "updater/updater_alerts.h"
#include "updater/tests/controller_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using updater_test::incompressible;

class UpdaterPathsTest : public updater_test::ControllerFixture {
 protected:
  fs::path window_file(const std::string& name) const {
    return scratch_.path() / "run/render/windows/KEPUpdater" / name;
  }
  // The state file of a window as it is on disk now; an empty dictionary when there is none.
  platform::plist::Dictionary written_state(const std::string& window) const {
    const std::string text = updater_test::read_file(window_file(window + ".state"));
    std::optional<platform::plist::Value> value = platform::plist::parse(text);
    if (!value || value->as_dictionary() == nullptr) return {};
    return *value->as_dictionary();
  }
  std::optional<bool> written_visible(const std::string& window) const {
    const platform::plist::Dictionary state = written_state(window);
    const platform::plist::Value* visible = state.find("visible");
    return visible != nullptr ? visible->bool_value() : std::nullopt;
  }
  bool state_mentions(const std::string& window, const std::string& text) const {
    return updater_test::read_file(window_file(window + ".state")).find(text) != std::string::npos;
  }
};

TEST_F(UpdaterPathsTest, EachWindowIsWrittenWhenTheProgramChangesIt) {
  updater_test::Served damaged;
  damaged.digest = "00000000000000000000000000000000";
  serve(damaged);
  start();
  ASSERT_TRUE(offered());
  // No control command has run: the offer alone wrote the window.
  EXPECT_TRUE(fs::is_regular_file(window_file("Update.png")));
  EXPECT_EQ(written_visible("Update"), true);
  EXPECT_TRUE(state_mentions("Update", "Faster typing."));

  controller_->download();  // as the button does, without a command
  auto& w = controller_->download_window();
  ASSERT_TRUE(run_until([&] { return !w.installButton->is_hidden(); }));
  EXPECT_EQ(written_visible("Update"), false);
  EXPECT_EQ(written_visible("Download"), true);
  EXPECT_TRUE(state_mentions("Download", "installButton"));

  controller_->startInstall();
  ASSERT_TRUE(alert_running("UpdaterAlert"));
  ASSERT_TRUE(run_until([&] { return written_visible("Download") == false; }))
      << updater_test::read_file(window_file("Download.state"));
  EXPECT_EQ(written_visible("UpdaterAlert"), true);
  EXPECT_TRUE(state_mentions("UpdaterAlert", "VERIFY_FAILED"));
}

TEST_F(UpdaterPathsTest, LeavingTheOfferEndsTheSessionAndTheNextOneOffersAgain) {
  const struct {
    const char* how;
    const char* command;
  } cases[] = {
      {"later", "click Update laterButton"},
      {"close", "close Update"},
  };
  for (const auto& c : cases) {
    serve();
    start();
    ASSERT_TRUE(offered()) << c.how;
    ASSERT_EQ(windows_.perform(c.command), "ok") << c.how;
    EXPECT_FALSE(controller_->update_window().window->is_visible()) << c.how;
    EXPECT_EQ(written_visible("Update"), false) << c.how;
    ASSERT_TRUE(session_ended()) << c.how;
    EXPECT_EQ(*quit_status_, 0) << c.how;
    // Nothing was skipped: the next session offers the same version again.
    EXPECT_EQ(defaults_->array("SkipVersion"), nullptr) << c.how;
    controller_.reset();
    start();
    ASSERT_TRUE(offered()) << c.how;
    controller_.reset();
  }
}

TEST_F(UpdaterPathsTest, StoppingADownloadEndsTheTransferAndKeepsNoPackage) {
  updater_test::Served slow;
  slow.package_rule = "slow 200 @package.zip";  // a piece of 1 KB every 200 ms
  slow.entries = {{"KEP.dmg", incompressible(200 * 1024)}};  // forty seconds in all
  serve(slow);
  start();
  ASSERT_TRUE(offered());
  click("Update", "updateButton");
  auto& w = controller_->download_window();
  ASSERT_TRUE(run_until([&] { return w.downloadStatus->text().find("KB/") != std::string::npos; }));
  // Another program starting meanwhile leaves the partial of this live session alone.
  const fs::path package = scratch_.data_folder() / "Updater.dmg.zip";
  const auto partial_there = [&] {
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.data_folder())) {
      if (entry.path().filename().string().rfind(".Updater.dmg.zip.", 0) == 0 && entry.file_size() > 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(run_until(partial_there));
  EXPECT_TRUE(kepupdater::remove_dead_partials(package).empty());
  EXPECT_TRUE(partial_there());
  click("Download", "stopDownloadButton");
  EXPECT_FALSE(w.window->is_visible());
  EXPECT_EQ(written_visible("Download"), false);
  // The transfer ends with the stop: the worker is joined when the controller goes.
  const auto start = std::chrono::steady_clock::now();
  controller_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_FALSE(fs::exists(scratch_.data_folder() / "Updater.dmg.zip"));
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.data_folder())) {
    ADD_FAILURE() << "left behind: " << entry.path();
  }
}

// Closing the download window stops a download under way and, once the package is whole,
// leaves it for later: either way the window goes and the session ends with nothing installed.
TEST_F(UpdaterPathsTest, ClosingTheDownloadWindowStopsBeforeTheEndAndIsLaterAfterIt) {
  updater_test::Served slow;
  slow.package_rule = "slow 200 @package.zip";  // a piece of 1 KB every 200 ms
  slow.entries = {{"KEP.dmg", incompressible(200 * 1024)}};  // forty seconds in all
  const struct {
    const char* when;
    updater_test::Served served;
    bool ended;
  } cases[] = {{"before the end", slow, false}, {"after the end", {}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    serve(c.served);
    start();
    ASSERT_TRUE(offered());
    click("Update", "updateButton");
    auto& w = controller_->download_window();
    if (c.ended) {
      ASSERT_TRUE(run_until([&] { return !w.installButton->is_hidden(); })) << w.downloadStatus->text();
    } else {
      ASSERT_TRUE(run_until([&] { return w.downloadStatus->text().find("KB/") != std::string::npos; }));
    }
    ASSERT_EQ(windows_.perform("close Download"), "ok");
    EXPECT_FALSE(w.window->is_visible());
    EXPECT_EQ(written_visible("Download"), false);
    ASSERT_TRUE(session_ended());
    EXPECT_EQ(*quit_status_, 0);
    // The transfer ends with the stop: the worker is joined when the controller goes.
    const auto start = std::chrono::steady_clock::now();
    controller_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    // Later keeps the whole package; a stopped transfer leaves nothing.
    EXPECT_EQ(fs::exists(scratch_.data_folder() / "Updater.dmg.zip"), c.ended);
    EXPECT_TRUE(workspace_requests().empty());
  }
}

// While the install runs the window only goes out of sight: the install goes on, and its end
// (here the user's answer to the eject question) ends the session.
TEST_F(UpdaterPathsTest, ClosingTheDownloadWindowDuringTheInstallOnlyHidesIt) {
  fs::create_directories(scratch_.root() / "Volumes/KEP.localized");
  serve();
  start();
  ASSERT_TRUE(offered());
  download_and_install();
  ASSERT_TRUE(alert_running(kepupdater::kEjectAlertName));
  ASSERT_EQ(windows_.perform("close Download"), "ok");
  EXPECT_FALSE(controller_->download_window().window->is_visible());
  EXPECT_TRUE(controller_->update_in_progress());
  std::string error;
  ASSERT_TRUE(alert(kepupdater::kEjectAlertName)->click_view("BUTTON_CANCEL", &error)) << error;
  ASSERT_TRUE(session_ended());
  EXPECT_EQ(*quit_status_, 0);
  EXPECT_TRUE(workspace_requests().empty());
}

TEST_F(UpdaterPathsTest, AWebPageReplyOpensThePageAndEndsTheLooksOfTheRun) {
  updater_test::Served page;
  page.package_url = "*http://example.invalid/download.html";
  serve(page);
  start();
  ASSERT_TRUE(offered());
  click("Update", "updateButton");
  EXPECT_EQ(workspace_requests(), std::vector<std::string>{"open-url http://example.invalid/download.html"});
  EXPECT_FALSE(controller_->download_window().window->is_visible());
  EXPECT_TRUE(defaults_->integer("LastCheckTime").has_value());
  // The session ends telling the program that waits between looks to make no more.
  ASSERT_TRUE(session_ended());
  EXPECT_EQ(*quit_status_, kepupdater::kChecksOverStatus);
  EXPECT_FALSE(controller_->update_window().window->is_visible());
}

TEST_F(UpdaterPathsTest, AFailedDownloadSaysWhyInItsWindow) {
  const struct {
    const char* rule;
    const char* why;
    bool another_session = false;
  } cases[] = {
      {"status 404 gone", "HTTP status 404"},
      {"cut 100 @package.zip", "transfer failed"},
      // One piece, then silence: the idle limit ends it long before the total time-out.
      {"slow 600000 @package.zip", "nothing arrived"},
      {"length @package.zip", "another session is downloading the package", true},
  };
  settings_.download_idle_timeout = kepupdater::Seconds(1);
  // The package of an earlier download stays until a new one is whole.
  const fs::path package = scratch_.data_folder() / "Updater.dmg.zip";
  updater_test::write_file(package, "older package");
  for (const auto& c : cases) {
    // Another session's download holds the package's lock.
    std::error_code error;
    const std::optional<kepupdater::PackageDownloadLock> other =
        c.another_session ? kepupdater::PackageDownloadLock::acquire(package, error) : std::nullopt;
    ASSERT_EQ(other.has_value(), c.another_session) << error.message();
    updater_test::Served failing;
    failing.package_rule = c.rule;
    failing.entries = {{"KEP.dmg", incompressible(8 * 1024)}};  // more than one piece
    serve(failing);
    start();
    ASSERT_TRUE(offered()) << c.rule;
    click("Update", "updateButton");
    auto& w = controller_->download_window();
    ASSERT_TRUE(run_until([&] { return w.downloadStatus->text().find("DOWNLOAD_FAILED") != std::string::npos; }))
        << c.rule << ": " << w.downloadStatus->text();
    // The log line says why.
    const std::string log = dump_log();
    const std::size_t line = log.rfind("The package could not be downloaded: ");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(c.why), std::string::npos) << log;
    EXPECT_EQ(w.stopDownloadButton->title(), "BUTTON_TITLE_OK") << c.rule;
    // The bar claims nothing of a package that did not arrive: empty and still.
    EXPECT_EQ(w.downloadProgress->fraction(), 0) << c.rule;
    EXPECT_FALSE(w.downloadProgress->is_indeterminate()) << c.rule;
    EXPECT_FALSE(w.downloadProgress->is_animating()) << c.rule;
    EXPECT_TRUE(w.installButton->is_hidden()) << c.rule;
    EXPECT_TRUE(state_mentions("Download", "DOWNLOAD_FAILED")) << c.rule;
    EXPECT_EQ(updater_test::read_file(package), "older package") << c.rule;
    click("Download", "stopDownloadButton");  // OK
    EXPECT_EQ(written_visible("Download"), false) << c.rule;
    controller_.reset();
  }
}

TEST_F(UpdaterPathsTest, ANoteThatIsMissingOrNotRtfShowsNoReleaseNote) {
  for (const char* rule : {"status 404 gone", "length plain text, not rtf"}) {
    updater_test::Served served;
    served.note_rule = rule;
    serve(served);
    start();
    ASSERT_TRUE(offered()) << rule;
    EXPECT_EQ(controller_->update_window().note->text(), "NO_RELEASE_NOTE") << rule;
    EXPECT_TRUE(state_mentions("Update", "NO_RELEASE_NOTE")) << rule;
    controller_.reset();
  }
}

TEST_F(UpdaterPathsTest, APackageInstallsWithinTheDownloadsLimits) {
  // A disk image larger than an archive's usual bound for one entry, compressed small.
  const std::string large_image(40u << 20, '\0');
  const struct {
    std::int64_t max_package_bytes;
    bool installs;
  } cases[] = {{512ll << 20, true}, {8ll << 20, false}};
  for (const auto& c : cases) {
    settings_.max_package_bytes = c.max_package_bytes;
    updater_test::Served served;
    served.entries = {{"KEP.dmg", large_image}};
    serve(served);
    start();
    ASSERT_TRUE(offered());
    const std::size_t handed_over = workspace_requests().size();
    download_and_install();
    if (c.installs) {
      EXPECT_TRUE(run_until([&] { return workspace_requests().size() >= handed_over + 3; })) << dump_log();
      EXPECT_EQ(fs::file_size(scratch_.data_folder() / ".Updater/KEP.dmg"), large_image.size());
    } else {
      ASSERT_TRUE(alert_running("UpdaterAlert"));
      EXPECT_TRUE(state_mentions("UpdaterAlert", "CANNOT_INSTALL"));
      EXPECT_EQ(workspace_requests().size(), handed_over);
      EXPECT_TRUE(logged("The package cannot be unpacked")) << dump_log();
    }
    controller_.reset();
  }
}

TEST_F(UpdaterPathsTest, SkippingAVersionHidesOnlyThatVersion) {
  // The same digits in other parts: without a separator both had one key.
  const std::optional<kepupdater::Version> skipped = kepupdater::parse_version("1 10 100 B1", false);
  ASSERT_TRUE(skipped);
  std::error_code error;
  {
    auto defaults = platform::ui::UserDefaults::open(kepupdater::kBundleIdentifier, error);
    defaults->set("SkipVersion", platform::plist::Value(platform::plist::Array{platform::plist::Value(skipped->key())}));
    ASSERT_TRUE(defaults->synchronize(error));
  }
  for (const auto& [version, offered_now] : {std::pair{"1 101 0 B1", true}, std::pair{"1 10 100 B1", false}}) {
    updater_test::Served served;
    served.version = version;
    serve(served);
    const std::size_t asked = server_.requests().size();
    start();
    if (offered_now) {
      EXPECT_TRUE(offered()) << version;
    } else {
      // The session looks at the skipped version and ends without offering it.
      ASSERT_TRUE(session_ended()) << version;
      EXPECT_EQ(*quit_status_, 0) << version;
      EXPECT_EQ(server_.requests().size(), asked + 1) << version;
      EXPECT_FALSE(controller_->update_window().window->is_visible()) << version;
    }
    controller_.reset();
  }
}

}  // namespace
