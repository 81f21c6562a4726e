// The updater's windows and alerts show every text whole, with the texts the program ships:
// the offer of a release with a long version and a long note, the download of a package and
// its failures, every status of the download window and every alert, each read back from the
// state file its display wrote.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/localized_strings.h"
#include "platform/ui/screens.h"
#include "updater/tests/controller_fixture.h"
#include "updater/updater_alerts.h"
#include "updater/updater_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ui::clipped_views;
using platform::ui::Rect;
using updater_test::Served;

// The texts the sweeps below show, by where they appear; together they are every text the
// program ships (checked below), so a text added later is swept too.
const std::vector<std::string> kOfferTexts = {"NEW_UPDATE_AVAIABLE", "NO_RELEASE_NOTE", "BUTTON_IGNORE",
                                              "BUTTON_LATER", "BUTTON_UPDATE"};
const std::vector<std::string> kDownloadStatuses = {"START_DOWNLOAD",   "START_INSTALL",  "VERIFY_PACKAGE",
                                                    "EXPAND_PACKAGE",   "ATTACH_PACKAGE", "LAUNCH_INSTALLER"};
const std::vector<std::string> kDownloadButtons = {"BUTTON_STOP", "BUTTON_TITLE_OK", "BUTTON_INSTALL"};
const std::vector<const char*> kFailures = {"INIT_DOWNLOAD_FAILED", "READ_DOWNLOAD_FAILED", "VERIFY_FAILED",
                                            "CANNOT_INSTALL"};
const std::vector<std::string> kAlertTexts = {"ERROR_TITLE", "INFO_TITLE", "EJECT_VOLUME", "BUTTON_OK",
                                              "BUTTON_CANCEL"};
// Shown in title bars, which are drawn by nobody here.
const std::vector<std::string> kWindowTitles = {"UPDATE_TITLE", "DOWNLOAD_TITLE", "INSTALL_TITLE"};

// A reason a transfer fails with, as long as libcurl's get.
const std::string kLongReason =
    "Failed to connect to updates.input-method.example.com port 8443 after 30002 ms: Connection timed out "
    "(while resolving the address of the package mirror)";

std::string shipped_strings_path() {
  return std::string(KEP_SOFTWARE_UPDATER_BUNDLE) + "/Contents/Resources/English.lproj/Localizable.strings";
}

kepupdater::TextOf shipped_texts(const platform::Bundle& bundle) {
  return [&bundle](std::string_view key) { return platform::ui::localized_string(bundle, key, key); };
}

// What the window's display wrote, read back from its state file.
platform::plist::Value written_state(platform::ui::Window& window) {
  std::error_code error;
  EXPECT_TRUE(window.display(error)) << window.name() << ": " << error.message();
  const std::optional<fs::path> path = window.state_path(error);
  EXPECT_TRUE(path) << error.message();
  std::optional<platform::plist::Value> state = path ? platform::plist::read_file(*path, error) : std::nullopt;
  EXPECT_TRUE(state) << window.name() << ": " << error.message();
  return state ? *state : platform::plist::Value();
}

// Every text of the window is whole, none cut or shortened by an ellipsis, and the window fits
// on the screen.
void expect_whole(platform::ui::Window& window) {
  const std::vector<platform::ui::CutView> cut = clipped_views(written_state(window), true);
  EXPECT_TRUE(cut.empty()) << window.name() << ":\n" << platform::ui::describe(cut);
  const Rect screen = platform::ui::main_screen().visible_frame;
  EXPECT_LE(window.frame().width, screen.width) << window.name();
  EXPECT_LE(window.frame().height, screen.height) << window.name();
}

// The views of a state's tree that show a scroll bar: what they hold is not seen at once.
void collect_scrolling(const platform::plist::Value& view, std::vector<std::string>& found) {
  const platform::plist::Dictionary* entry = view.as_dictionary();
  if (entry == nullptr) return;
  if (entry->contains("scrollOffset")) {
    const platform::plist::Value* name = entry->find("identifier");
    found.push_back(name != nullptr ? name->string_value().value_or("?") : "?");
  }
  if (const platform::plist::Value* subviews = entry->find("subviews"); subviews && subviews->as_array()) {
    for (const platform::plist::Value& subview : *subviews->as_array()) collect_scrolling(subview, found);
  }
}

// An alert shows its few lines whole without a scroll bar: it has the screen to grow into.
void expect_alert_whole(platform::ui::Alert& alert) {
  expect_whole(alert);
  std::vector<std::string> scrolling;
  const platform::plist::Value state = written_state(alert);
  if (const platform::plist::Value* views = state.as_dictionary() ? state.as_dictionary()->find("views") : nullptr) {
    collect_scrolling(*views, scrolling);
  }
  std::string names;
  for (const std::string& name : scrolling) names += " " + name;
  EXPECT_TRUE(scrolling.empty()) << alert.name() << " \"" << alert.informative_text() << "\" scrolls in" << names;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A release note of many paragraphs, one with an address too long for a line.
std::string long_note_rtf() {
  std::string rtf = "{\\\\rtf1 ";
  for (int item = 1; item <= 30; ++item) {
    rtf += "Item " + std::to_string(item) +
           ": the candidate window keeps up with fast typists, and learned phrases are kept across "
           "restarts.\\\\par ";
  }
  return rtf + "Read more at http://updates.input-method.example.com/release-notes/12.104.2031/"
               "release-candidate-of-the-winter-preview.html}";
}

class UpdaterFitTest : public updater_test::ControllerFixture {
 protected:
  void SetUp() override { use_shipped_strings(); }
};

TEST_F(UpdaterFitTest, TheOfferShowsItsVersionLineWholeAndScrollsALongNote) {
  const struct {
    const char* name;
    std::string installed;
    std::string offered;
    std::string note_rule;
    bool note_scrolls;
  } cases[] = {
      {"long version and note", "1 2 0 NightlyBuildOfTheSpringPreview",
       "12 104 2031 ReleaseCandidateOfTheWinterPreview-2024-12-24", "length " + long_note_rtf(), true},
      {"no note", "1 2 0", "1 2 1 B", "status 404 gone", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    updater_test::write_file(scratch_.input_method() / "Contents/Resources/kepver.txt", c.installed + "\n");
    Served served;
    served.version = c.offered;
    served.note_rule = c.note_rule;
    serve(served);
    start();
    ASSERT_TRUE(offered());
    kepupdater::UpdateWindow& offer = controller_->update_window();
    expect_whole(*offer.window);
    EXPECT_EQ(offer.note->has_scroll_bar(), c.note_scrolls);
    if (!c.note_scrolls) {
      EXPECT_EQ(offer.note->text(), "No Release Note");
    }
    // The buttons stand apart, below the note, which is below the version line.
    const std::vector<platform::ui::Button*> buttons = {offer.ingoreButton, offer.laterButton, offer.updateButton};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        EXPECT_FALSE(overlap(buttons[i]->frame(), buttons[j]->frame())) << buttons[i]->title() << buttons[j]->title();
      }
      EXPECT_FALSE(overlap(buttons[i]->frame(), offer.note->frame())) << buttons[i]->title();
    }
    EXPECT_FALSE(overlap(offer.note->frame(), offer.status->frame()));
    controller_.reset();
  }
}

TEST_F(UpdaterFitTest, TheDownloadShowsItsProgressAndItsFailuresWhole) {
  const struct {
    const char* name;
    std::string package_rule;
    std::string package_url;  // the served package's unless set
    bool fails;
  } cases[] = {
      {"downloaded", "length @package.zip", "", false},
      {"cut short", "cut 1000 @package.zip", "", true},
      {"refused by the server", "status 404 gone", "", true},
      {"nobody listening", "length @package.zip", "http://127.0.0.1:9/get/package.zip", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Served served;
    // Stored as it is, the package is as large as its image, which a transfer can be cut short of.
    platform::archive::testing::ZipEntry image{"KEP.dmg", std::string(300000, 'd')};
    image.stored = true;
    served.entries = {image};
    served.package_rule = c.package_rule;
    served.package_url = c.package_url;
    serve(served);
    start();
    ASSERT_TRUE(offered());
    click("Update", "updateButton");
    kepupdater::DownloadWindow& w = controller_->download_window();
    if (c.fails) {
      ASSERT_TRUE(run_until([&] { return w.stopDownloadButton->title() == "OK"; })) << w.downloadStatus->text();
      EXPECT_EQ(w.downloadStatus->text().rfind("The download failed: ", 0), 0u) << w.downloadStatus->text();
    } else {
      ASSERT_TRUE(run_until([&] { return !w.installButton->is_hidden(); })) << w.downloadStatus->text();
      EXPECT_NE(w.downloadStatus->text().find("KB/"), std::string::npos) << w.downloadStatus->text();
    }
    expect_whole(*w.window);
    controller_.reset();
  }
}

TEST_F(UpdaterFitTest, TheAlertsOfFailedStepsShowTheirTextsWhole) {
  Served not_web;
  not_web.package_url = "ftp://127.0.0.1/package.zip";
  Served damaged;
  damaged.digest = "00000000000000000000000000000000";
  Served hostile;
  hostile.entries = {{"KEP.dmg", "image"}, {"../../escaped.txt", "owned"}};
  const struct {
    const char* name;
    Served served;
    bool old_volume_mounted;
    const char* alert;
    const char* says;
  } cases[] = {
      {"not a web address", not_web, false, kepupdater::kFailureAlertName, "The download could not be started."},
      {"damaged package", damaged, false, kepupdater::kFailureAlertName, "its checksum does not match"},
      {"hostile package", hostile, false, kepupdater::kFailureAlertName, "The package cannot be installed."},
      {"old volume mounted", {}, true, kepupdater::kEjectAlertName, "KEP.localized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path volume = scratch_.root() / "Volumes/KEP.localized";
    if (c.old_volume_mounted) fs::create_directories(volume);
    serve(c.served);
    start();
    ASSERT_TRUE(offered());
    if (c.served.package_url.empty()) {
      download_and_install();
    } else {
      click("Update", "updateButton");
    }
    ASSERT_TRUE(alert_running(c.alert));
    EXPECT_NE(alert(c.alert)->informative_text().find(c.says), std::string::npos) << alert(c.alert)->informative_text();
    expect_alert_whole(*alert(c.alert));
    controller_.reset();
    fs::remove_all(volume);
  }
}

// The download window's texts that pass too quickly for a run to catch, and those with long
// arguments, in the window the controller shows them in.
class DownloadWindowFitTest : public ::testing::Test {
 protected:
  updater_test::Scratch scratch_;
  platform::RunLoop loop_;
  std::optional<platform::Bundle> bundle_ = platform::Bundle::at(KEP_SOFTWARE_UPDATER_BUNDLE);
};

TEST_F(DownloadWindowFitTest, EveryStatusShowsWholeBesideEachButton) {
  ASSERT_TRUE(bundle_);
  const kepupdater::TextOf text = shipped_texts(*bundle_);
  std::vector<std::pair<std::string, std::function<void(kepupdater::DownloadWindow&)>>> statuses;
  for (const std::string& key : kDownloadStatuses) {
    statuses.emplace_back(key, [&text, key](kepupdater::DownloadWindow& w) { show_status(w, text(key)); });
  }
  statuses.emplace_back("DOWNLOAD_FAILED", [&text](kepupdater::DownloadWindow& w) {
    show_status(w, kepupdater::fill_in(text("DOWNLOAD_FAILED"), {kLongReason}));
  });
  // A package of 4 GiB, its length announced or not.
  static constexpr std::uint64_t kLarge = 4ull << 30;
  statuses.emplace_back("progress of a large package", [](kepupdater::DownloadWindow& w) {
    begin_progress(w);
    show_progress(w, kLarge - 1, kLarge);
    EXPECT_EQ(w.downloadStatus->text(), "4194304KB/4194304KB");
  });
  statuses.emplace_back("progress without a length", [](kepupdater::DownloadWindow& w) {
    begin_progress(w);
    show_progress(w, kLarge, std::nullopt);
    EXPECT_TRUE(w.downloadProgress->is_indeterminate());
    EXPECT_EQ(w.downloadStatus->text(), "4194304KB");
  });

  for (const std::string& button : kDownloadButtons) {
    for (const auto& [name, show] : statuses) {
      SCOPED_TRACE(name + " beside " + button);
      kepupdater::DownloadWindow w = kepupdater::make_download_window(loop_, text);
      const bool install = button == "BUTTON_INSTALL";
      w.stopDownloadButton->set_title(text(install ? "BUTTON_STOP" : button));
      w.stopDownloadButton->set_hidden(install);
      w.installButton->set_hidden(!install);
      show(w);
      w.window->order_front();
      expect_whole(*w.window);
      EXPECT_FALSE(overlap(w.downloadStatus->frame(), w.downloadProgress->frame()));
      EXPECT_FALSE(overlap(w.downloadProgress->frame(), w.stopDownloadButton->frame()));
    }
  }
}

TEST_F(DownloadWindowFitTest, EveryAlertShowsItsTextWhole) {
  ASSERT_TRUE(bundle_);
  const kepupdater::TextOf text = shipped_texts(*bundle_);
  platform::ui::WindowRegistry windows;
  using MakeAlert = std::function<std::unique_ptr<platform::ui::Alert>()>;
  std::vector<MakeAlert> makers;
  for (const char* key : kFailures) {
    makers.emplace_back([&, key] { return kepupdater::make_failure_alert(windows, loop_, text, key); });
  }
  makers.emplace_back([&] {
    return kepupdater::make_eject_alert(windows, loop_, text, "KEP Input Method Installer (Winter Preview)");
  });
  for (const MakeAlert& make : makers) {
    const std::unique_ptr<platform::ui::Alert> alert = make();
    SCOPED_TRACE(alert->informative_text());
    ASSERT_TRUE(alert->begin([](int) {}));
    expect_alert_whole(*alert);
  }
}

TEST(UpdaterTextsTest, TheSweepsShowEveryTextTheProgramShips) {
  std::error_code error;
  const std::optional<platform::plist::Value> strings = platform::plist::read_file(shipped_strings_path(), error);
  ASSERT_TRUE(strings && strings->as_dictionary()) << error.message();
  std::set<std::string> swept;
  for (const auto* list : {&kOfferTexts, &kDownloadStatuses, &kDownloadButtons, &kAlertTexts, &kWindowTitles}) {
    swept.insert(list->begin(), list->end());
  }
  swept.insert("DOWNLOAD_FAILED");
  swept.insert(kFailures.begin(), kFailures.end());
  for (const auto& [key, text] : strings->as_dictionary()->entries()) {
    EXPECT_TRUE(swept.count(key)) << key << " (\"" << text.string_value().value_or("") << "\") is in no sweep";
  }
}

}  // namespace
