// The controller driven through its windows against a scripted update service.
#include <memory>
#include <string>
#include <vector>

#include "updater/tests/controller_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Adds nothing to the fixture: each test starts its own sessions against the served reply.
class UpdaterControllerTest : public updater_test::ControllerFixture {};

TEST_F(UpdaterControllerTest, ANewerReleaseIsOfferedDownloadedAndHandedToTheInstaller) {
  serve();
  start();
  ASSERT_TRUE(offered());
  auto& offer = controller_->update_window();
  EXPECT_EQ(offer.note->text(), "Faster typing.");
  EXPECT_NE(offer.status->text().find("NEW_UPDATE_AVAIABLE"), std::string::npos);  // no strings: the key
  // The offer alone counts as an update in progress.
  EXPECT_TRUE(controller_->update_in_progress());
  // Both keys appear: the offered "1 2 1 B" as "01.02.01 B", and the installed version, given in
  // three parts, as "01.02.00 1A000".
  EXPECT_TRUE(logged("Compare[01.02.01 B][01.02.00 1A000]"));

  download_and_install();
  auto& w = controller_->download_window();
  // The installer is the last thing handed over.
  EXPECT_TRUE(run_until([&] { return workspace_requests().size() >= 3; }));
  EXPECT_TRUE(run_until([&] { return !w.window->is_visible(); }));
  // The package unpacks into a hidden .Updater folder in the data folder.
  const fs::path image = scratch_.data_folder() / ".Updater/KEP.dmg";
  EXPECT_TRUE(fs::is_regular_file(image));
  // The disk image stays for the volume and its installer; the package it came in goes.
  EXPECT_TRUE(run_until([&] { return !fs::exists(scratch_.data_folder() / "Updater.dmg.zip"); }));
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.data_folder())) {
    left.push_back(entry.path().filename());
  }
  // Neither the package nor any partial download remains beside it.
  EXPECT_EQ(left, std::vector<std::string>{".Updater"});
  const fs::path volume = scratch_.root() / "Volumes/KEP.localized";
  // The order matters: the image is mounted, its volume opened, and then the installer opened with
  // the Installer application.
  EXPECT_EQ(workspace_requests(), (std::vector<std::string>{"mount-disk-image " + image.string(),
                                                             "open-document " + volume.string() + " ",
                                                             "open-document " + (volume / "Installer.mpkg").string() +
                                                                 " Installer"}));
}

// The status line counts kilobytes of the told length, or only what arrived when the server
// tells none; once the package is whole the bar is full either way.
TEST_F(UpdaterControllerTest, TheDownloadBarAndStatusFollowWhatTheServerTells) {
  // One rule tells the length and the other sends a chunked body with none. Either way the status
  // and the bar must agree once the package is whole.
  for (const char* rule : {"length @package.zip", "chunked @package.zip"}) {
    SCOPED_TRACE(rule);
    updater_test::Served served;
    served.package_rule = rule;
    serve(served);
    start();
    ASSERT_TRUE(offered());
    click("Update", "updateButton");
    auto& w = controller_->download_window();
    ASSERT_TRUE(run_until([&] { return !w.installButton->is_hidden(); })) << w.downloadStatus->text();
    // The size is read from the whole package on disk.
    const auto size = static_cast<double>(fs::file_size(scratch_.data_folder() / "Updater.dmg.zip"));
    char kilobytes[32];
    // The size is rounded to whole kilobytes: 2048 bytes read "2KB", so a told length shows
    // "2KB/2KB".
    std::snprintf(kilobytes, sizeof kilobytes, "%.0fKB", size / 1024);
    const bool told = std::string(rule).starts_with("length");
    EXPECT_EQ(w.downloadStatus->text(), told ? std::string(kilobytes) + "/" + kilobytes : std::string(kilobytes));
    EXPECT_FALSE(w.downloadProgress->is_indeterminate());
    EXPECT_FALSE(w.downloadProgress->is_animating());
    EXPECT_EQ(w.downloadProgress->fraction(), 1);
    // The maximum equals the size only when the server told the length.
    if (told) EXPECT_EQ(w.downloadProgress->max_value(), size);
    controller_.reset();
  }
}

// The offer names both versions as a person reads them: a version given in three parts
// without the tail that only orders it.
TEST_F(UpdaterControllerTest, TheOfferShowsBothVersionsAsAPersonReadsThem) {
  // Shipped strings are used, so the status is the full sentence rather than its key.
  use_shipped_strings();
  const struct {
    const char* installed;
    const char* says;
  } cases[] = {
      {"1 2 0", "Version 1.2.1 B of the input method is available; you have 1.2.0."},
      {"1 2 0 B3", "Version 1.2.1 B of the input method is available; you have 1.2.0 B3."},
  };
  serve();
  for (const auto& c : cases) {
    // The trailing line feed is dropped on reading, and a three-part version is accepted for the
    // installed one.
    updater_test::write_file(scratch_.input_method() / "Contents/Resources/kepver.txt", std::string(c.installed) + "\n");
    start();
    ASSERT_TRUE(offered()) << c.installed;
    EXPECT_EQ(controller_->update_window().status->text(), c.says);
    controller_.reset();
  }
}

TEST_F(UpdaterControllerTest, APackageThatIsNotWhatTheServiceStatedIsNeverOpened) {
  updater_test::Served damaged;
  // A stated digest that differs from the package's own makes verification fail before unpacking,
  // so no .Updater folder appears and nothing is handed over.
  damaged.digest = "00000000000000000000000000000000";
  serve(damaged);
  start();
  ASSERT_TRUE(offered());
  download_and_install();
  ASSERT_TRUE(run_until([&] { return alert("UpdaterAlert") != nullptr && alert("UpdaterAlert")->is_running(); }));
  EXPECT_EQ(alert("UpdaterAlert")->informative_text(), "VERIFY_FAILED");
  EXPECT_FALSE(fs::exists(scratch_.data_folder() / ".Updater"));
  EXPECT_TRUE(workspace_requests().empty());
}

TEST_F(UpdaterControllerTest, AHostilePackageWritesNothingOutsideItsFolder) {
  updater_test::Served hostile;
  // An entry climbing two folders up makes the whole unpack fail, so not even KEP.dmg is kept.
  hostile.entries = {{"KEP.dmg", "image"}, {"../../escaped.txt", "owned"}};
  serve(hostile);
  start();
  ASSERT_TRUE(offered());
  download_and_install();
  ASSERT_TRUE(run_until([&] { return alert("UpdaterAlert") != nullptr && alert("UpdaterAlert")->is_running(); }));
  EXPECT_EQ(alert("UpdaterAlert")->informative_text(), "CANNOT_INSTALL");
  EXPECT_FALSE(fs::exists(scratch_.data_folder() / ".Updater"));
  EXPECT_FALSE(fs::exists(scratch_.home() / "escaped.txt"));
  EXPECT_FALSE(fs::exists(scratch_.data_folder() / "escaped.txt"));
  EXPECT_TRUE(workspace_requests().empty());
}

// An old volume still mounted: the user is asked to eject it, three times at most, and the
// install stops without unpacking when it stays; Cancel stops it at once.
TEST_F(UpdaterControllerTest, TheEjectQuestionEndsWhenTheVolumeStays) {
  // The volume's folder exists, so the install finds it mounted and asks for it to be ejected.
  fs::create_directories(scratch_.root() / "Volumes/KEP.localized");
  serve();
  start();
  ASSERT_TRUE(offered());
  download_and_install();
  // Each OK is answered while the folder stays, so the question comes back until the third time.
  for (int asked = 0; asked < 3; ++asked) {
    ASSERT_TRUE(run_until([&] { return alert("EjectVolume") != nullptr && alert("EjectVolume")->is_running(); }))
        << asked;
    EXPECT_NE(alert("EjectVolume")->informative_text().find("EJECT_VOLUME"), std::string::npos);
    std::string error;
    ASSERT_TRUE(alert("EjectVolume")->click_view("BUTTON_OK", &error)) << error;
    // A short run lets the controller look at the volume again before the next wait.
    loop_.run_for(20ms);
  }
  // After the third answer the install stops and the window goes.
  EXPECT_TRUE(run_until([&] { return !controller_->download_window().window->is_visible(); }));
  EXPECT_TRUE(logged("stays mounted"));
  EXPECT_FALSE(fs::exists(scratch_.data_folder() / ".Updater"));
  EXPECT_TRUE(workspace_requests().empty());
}

TEST_F(UpdaterControllerTest, RepliesThatAreTooLongOrNotNewerOfferNothing) {
  const struct {
    std::string rules;
    const char* logged;
  } cases[] = {
      {"/IMKKEP/U5.php length " + std::string(2049, 'x'), "Returned data invalid"},
      {"/IMKKEP/U5.php length x|1 1 9 Z|http://h/p|http://h/n|00000000000000000000000000000000", "Compare["},
  };
  for (const auto& c : cases) {
    server_.set_rules(c.rules + "\n");
    start();
    // The look over, the session ends on its own with nothing shown.
    ASSERT_TRUE(session_ended()) << c.logged;
    EXPECT_EQ(*quit_status_, 0) << c.logged;
    EXPECT_TRUE(logged(c.logged)) << c.logged;
    EXPECT_FALSE(controller_->update_window().window->is_visible()) << c.logged;
    controller_.reset();
  }
}

TEST_F(UpdaterControllerTest, ASkippedVersionIsNotOfferedAgain) {
  serve();
  start();
  ASSERT_TRUE(offered());
  click("Update", "ingoreButton");
  EXPECT_FALSE(controller_->update_window().window->is_visible());
  const platform::plist::Array* skipped = defaults_->array("SkipVersion");
  ASSERT_NE(skipped, nullptr);
  // The version is stored as its key, not as the text the reply sent.
  EXPECT_EQ((*skipped)[0].string_value(), "01.02.01 B");
  ASSERT_TRUE(session_ended());
  EXPECT_EQ(*quit_status_, 0);
  // The next session asks again and offers nothing.
  controller_.reset();
  const std::size_t requests = server_.requests().size();
  start();
  ASSERT_TRUE(session_ended());
  EXPECT_EQ(*quit_status_, 0);
  // A skipped version is still asked for each session; only the offer is held back.
  EXPECT_EQ(server_.requests().size(), requests + 1);
  EXPECT_FALSE(controller_->update_window().window->is_visible());
}

TEST_F(UpdaterControllerTest, AChecksTimeDecidesWhetherTheServiceIsAsked) {
  updater_test::Served older;
  older.version = "1 1 9 Z";  // nothing to offer: each session ends after its look
  serve(older);
  settings_.check_interval = kepupdater::Seconds(3600);
  const struct {
    std::optional<std::int64_t> last_check;  // relative to now
    bool asked;
  } cases[] = {{std::nullopt, true}, {-10, false}, {-7200, true}, {86400, true}};
  for (const auto& c : cases) {
    // Removing the preferences file lets each case start with no LastCheckTime left from the one
    // before.
    fs::remove(scratch_.home() / "Library/Preferences" / (std::string(kepupdater::kBundleIdentifier) + ".plist"));
    std::error_code error;
    auto defaults = platform::ui::UserDefaults::open(kepupdater::kBundleIdentifier, error);
    // The time is stored as whole seconds since the epoch, offset from the present time.
    if (c.last_check) defaults->set("LastCheckTime", platform::plist::Value(std::int64_t(std::time(nullptr)) + *c.last_check));
    ASSERT_TRUE(defaults->synchronize(error));
    const std::size_t before = server_.requests().size();
    start();
    ASSERT_TRUE(session_ended());
    EXPECT_EQ(*quit_status_, 0);
    EXPECT_EQ(server_.requests().size(), before + (c.asked ? 1 : 0));
    controller_.reset();
  }
}

TEST_F(UpdaterControllerTest, TurningAutomaticUpdatesOffEndsTheProgram) {
  // An imkkep.plist with AutoUpdate false in the data folder ends the session with status 0 before
  // any request reaches the service.
  updater_test::write_file(scratch_.data_folder() / "imkkep.plist",
                           "<plist version=\"1.0\"><dict><key>AutoUpdate</key><false/></dict></plist>");
  start();
  ASSERT_TRUE(run_until([&] { return quit_status_.has_value(); }));
  EXPECT_EQ(*quit_status_, 0);
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
