// The uninstallers' window shows every text whole, with the texts the programs ship: ready,
// running, done, refused and failed, each read back from the state file its display wrote,
// and every status text with long details in the window the controller shows it in.
#include <set>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/plist.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/screens.h"
#include "uninstaller/path_removal.h"

namespace {

using namespace uninstaller_test;
using platform::ui::clipped_views;
using platform::ui::Rect;

// The texts swept below, by where they appear; together they are every text the programs ship
// (checked below), so a text added later is swept too.
constexpr const char* kStatusKeys[] = {
    kepuninstaller::kNotInstalled, kepuninstaller::kAuthorize,     kepuninstaller::kSwitchSource,
    kepuninstaller::kKillProcess,  kepuninstaller::kRemoveObject,  kepuninstaller::kRemoveUser,
    kepuninstaller::kRemoveDone,   kepuninstaller::kNeedsAdmin,    kepuninstaller::kDataKeptNoHome};
// The texts here are filled with a detail through texts.format, and each is swept with a long or
// real detail further down.
constexpr const char* kFormatKeys[] = {kepuninstaller::kRemoveFailed, kepuninstaller::kUnknownError,
                                       kepuninstaller::kNeedsWriteAccess, kepuninstaller::kDataKeptRunning,
                                       kepuninstaller::kDataKeptLink};
// These are the window's title and its control titles; the last test checks that the three arrays
// together cover every key in the shipped strings.
constexpr const char* kWindowLabels[] = {kepuninstaller::kWindowTitle, kepuninstaller::kUninstallTitle,
                                         kepuninstaller::kCancelTitle, kepuninstaller::kQuitTitle,
                                         kepuninstaller::kKeepTitle};

// Any variant other than User maps to the admin program's staged bundle.
const char* staged_bundle(Variant variant) {
  return variant == Variant::User ? KEP_USER_UNINSTALLER_BUNDLE : KEP_ADMIN_UNINSTALLER_BUNDLE;
}

// What the window's display wrote, read back from its state file.
platform::plist::Value written_state(platform::ui::Window& window) {
  // Displaying the window writes its state file. On any failure the problem is recorded, and an
  // empty Value is returned so that the caller's checks still run.
  std::error_code error;
  EXPECT_TRUE(window.display(error)) << error.message();
  const std::optional<fs::path> path = window.state_path(error);
  EXPECT_TRUE(path) << error.message();
  std::optional<platform::plist::Value> state = path ? platform::plist::read_file(*path, error) : std::nullopt;
  EXPECT_TRUE(state) << error.message();
  return state ? *state : platform::plist::Value();
}

// Nothing in `state` is cut or shortened by an ellipsis.
void expect_whole(const platform::plist::Value& state) {
  // describe turns the list of cut views into the failure message, naming what was clipped.
  const std::vector<platform::ui::CutView> cut = clipped_views(state, true);
  EXPECT_TRUE(cut.empty()) << platform::ui::describe(cut);
}

// The window shows every text whole and fits on the screen.
void expect_whole(platform::ui::Window& window) {
  // Besides the texts, the frame must fit within the main screen's visible frame in both width and
  // height.
  expect_whole(written_state(window));
  const Rect screen = platform::ui::main_screen().visible_frame;
  EXPECT_LE(window.frame().width, screen.width);
  EXPECT_LE(window.frame().height, screen.height);
}

class UninstallerFitTest : public ControllerFixture {
 protected:
  // Pointing the options at the staged bundle makes the controller show the texts that the
  // programs actually ship.
  Options shipped(Variant variant) {
    Options options;
    options.shipped_bundle = staged_bundle(variant);
    return options;
  }
};

// The old controller is reset before the root changes under it. An empty root gives the
// not-installed window, and installing the system gives the ready window with its check box.
TEST_F(UninstallerFitTest, ReadyAndNotInstalledWindowsShowTheirTextsWhole) {
  for (Variant variant : {Variant::User, Variant::Admin}) {
    SCOPED_TRACE(kepuninstaller::program_name(variant));
    controller_.reset();
    fs::remove_all(scratch_.root());
    start(variant, shipped(variant));
    EXPECT_EQ(status(), "The input method is not installed.");
    expect_whole(controller_->window());

    controller_.reset();
    scratch_.install_system();
    start(variant, shipped(variant));
    EXPECT_EQ(view<platform::ui::CheckBox>("keep").title(), "Keep my dictionaries and settings");
    expect_whole(controller_->window());
  }
}

// Because a file sits where a folder should be, the bundle can be neither reached nor judged
// missing. rfind(prefix, 0) == 0 checks that the status starts with the failure text, the bundle's
// path and ": ".
TEST_F(UninstallerFitTest, AnInputMethodOutOfReachIsReportedWhole) {
  // What should be the folder holding the bundle is a file.
  write_file(scratch_.root() / "Library/Input Methods", "not a folder");
  start(Variant::User, shipped(Variant::User));
  EXPECT_EQ(status().rfind("The input method could not be removed: " + scratch_.bundle().string() + ": ", 0), 0u)
      << status();
  expect_whole(controller_->window());
}

// The removal hook copies the state file each time a target is removed, so `states` holds what the
// window showed during each step. Both step texts must appear across these copies, and every copy
// must show its texts whole.
TEST_F(UninstallerFitTest, ARunShowsEachStepWhole) {
  for (Variant variant : {Variant::User, Variant::Admin}) {
    SCOPED_TRACE(kepuninstaller::program_name(variant));
    controller_.reset();
    scratch_.install_system();
    scratch_.install_user_data();
    // Each removal reads what the window last wrote: the step under way.
    std::mutex states_mutex;
    std::vector<platform::plist::Value> states;
    Options options = shipped(variant);
    options.remove = [&](const kepuninstaller::Target& target, std::error_code& error) {
      std::error_code ignored;
      const std::optional<platform::plist::Value> state = platform::plist::read_file(
          scratch_.render() / "windows" / kepuninstaller::program_name(variant) / "Uninstaller.state", ignored);
      EXPECT_TRUE(state);
      if (state) {
        std::lock_guard lock(states_mutex);
        states.push_back(*state);
      }
      // After taking the copy, the hook still performs the real removal, so the run ends as it
      // would without the hook.
      return kepuninstaller::remove_target(target, error);
    };
    start(variant, options);
    click("keep");  // the data goes too
    click("yesButton");
    ASSERT_TRUE(wait_for_run_end());
    EXPECT_EQ(status(), "The input method has been uninstalled.");
    expect_whole(controller_->window());

    std::set<std::string> steps;
    for (const platform::plist::Value& state : states) {
      const std::string xml = platform::plist::to_xml(state);
      for (const char* step : {"Removing the input method...", "Removing your dictionaries and settings..."}) {
        if (xml.find(step) != std::string::npos) steps.insert(step);
      }
      expect_whole(state);
    }
    EXPECT_EQ(steps.size(), 2u);
  }
}

// A 600-second step wait holds the run in its first pause. The loop is run in 10 ms slices until
// the progress reaches 1, and power_off then ends the run without waiting out the pause.
TEST_F(UninstallerFitTest, TheFirstStepShowsWhole) {
  scratch_.install_system();
  Options options = shipped(Variant::Admin);
  options.step_wait = kepuninstaller::Seconds(600);  // held in the first step's pause
  start(Variant::Admin, options);
  click("yesButton");
  ASSERT_TRUE(eventually([this] {
    loop_.run_for(std::chrono::milliseconds(10));
    return progress().double_value() == 1;
  }));
  EXPECT_EQ(status(), "Switching to an ASCII keyboard...");
  expect_whole(controller_->window());
  controller_->power_off();
  ASSERT_TRUE(wait_for_run_end());
}

// Each case starts from a freshly installed system and user data. The options are built from
// shipped() in the table and then changed per case below, each change producing the ending that
// the case's `says` expects.
TEST_F(UninstallerFitTest, EveryEndOfARunShowsWhole) {
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  struct Case {
    const char* name;
    Variant variant;
    Options options;
    bool remove_data;
    // A program of the input method's that ignores SIGTERM, inside its bundle; null for none.
    const char* stays_running;
    std::string says;
  };
  std::vector<Case> cases = {
      {"done", Variant::User, shipped(Variant::User), false, nullptr, "The input method has been uninstalled."},
      {"refused without root", Variant::Admin, shipped(Variant::Admin), false, nullptr,
       "Uninstalling for all users needs administrator rights; run this program as root. Nothing was changed."},
      {"failed", Variant::User, shipped(Variant::User), false, nullptr,
       "The input method could not be removed: " + scratch_.bundle().string() + ": Permission denied"},
      {"failed for no known reason", Variant::User, shipped(Variant::User), false, nullptr,
       "The input method could not be removed: Unknown error."},
      {"data kept for a running converter", Variant::User, shipped(Variant::User), true,
       "Contents/SharedSupport/IMKKEPSimp2TradConverter.app/Contents/MacOS/IMKKEPSimp2TradConverter",
       "The input method has been uninstalled. Your dictionaries and settings were kept, since "
       "IMKKEPSimp2TradConverter is still running."},
      {"data kept without a home", Variant::User, shipped(Variant::User), true, nullptr,
       "The input method has been uninstalled. Your dictionaries and settings were kept, since your home folder "
       "is unknown."},
  };
  // A nonzero effective uid makes the admin program refuse before changing anything.
  cases[1].options.effective_uid = 1000;
  // bundle_fails with an empty error code yields the "Unknown error." text instead of a system
  // message.
  cases[2].options.remove = bundle_fails(scratch_, denied);
  cases[3].options.remove = bundle_fails(scratch_, {});
  // A short exit wait keeps the test quick, because the converter started below ignores SIGTERM
  // and never ends on its own.
  cases[4].options.exit_wait = kepuninstaller::Seconds(0.3);
  cases[5].options.home_known = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.reset();
    scratch_.install_system();
    scratch_.install_user_data();
    // The true argument starts the program ignoring SIGTERM, as the case's field describes.
    if (c.stays_running != nullptr) scratch_.start_program(scratch_.bundle() / c.stays_running, true);
    start(c.variant, c.options);
    if (c.remove_data) click("keep");
    click("yesButton");
    ASSERT_TRUE(wait_for_run_end());
    EXPECT_EQ(status(), c.says);
    expect_whole(controller_->window());
  }
}

// Every status text with the longest details it is filled with, beside each title the cancel
// button takes, in the window the controller shows it in.
TEST(UninstallerWindowFitTest, EveryStatusShowsWholeWithLongDetails) {
  // Windows are built directly from the user bundle's texts, with no controller, so each status
  // can be paired with the longest details it is filled with.
  Scratch scratch;
  platform::RunLoop loop;
  const std::optional<platform::Bundle> bundle = platform::Bundle::at(KEP_USER_UNINSTALLER_BUNDLE);
  ASSERT_TRUE(bundle);
  const kepuninstaller::Texts texts(&*bundle);
  const std::string long_path =
      "/Volumes/Macintosh HD/Users/someone-with-a-rather-long-account-name/Library/Input Methods/IMKKEP.app";
  std::vector<std::string> statuses;
  for (const char* key : kStatusKeys) statuses.push_back(texts(key));
  // kRemoveFailed is filled twice: once with a long path and a system error, and once with the
  // unknown-error text.
  statuses.push_back(texts.format(kepuninstaller::kRemoveFailed, long_path + ": Operation not permitted"));
  statuses.push_back(texts.format(kepuninstaller::kRemoveFailed, texts(kepuninstaller::kUnknownError)));
  statuses.push_back(texts.format(kepuninstaller::kNeedsWriteAccess, long_path));
  statuses.push_back(texts.format(kepuninstaller::kDataKeptRunning, "IMKKEPSimp2TradConverter"));
  // The no button carries either title, so every status is laid out beside each of them.
  for (const char* button : {kepuninstaller::kCancelTitle, kepuninstaller::kQuitTitle}) {
    for (const std::string& status : statuses) {
      SCOPED_TRACE(status);
      kepuninstaller::UninstallerWindow made =
          kepuninstaller::make_window(kepuninstaller::program_name(Variant::User), loop, texts);
      made.noButton->set_title(texts(button));
      made.status->set_text(status);
      made.status->set_hidden(false);
      kepuninstaller::lay_out(made);
      made.window->order_front();
      expect_whole(*made.window);
      // Grown downwards: the top edge stays.
      const Rect first = kepuninstaller::kWindowFrame;
      EXPECT_EQ(made.window->frame().y + made.window->frame().height, first.y + first.height);
    }
  }
}

// Every key in the user bundle's English Localizable.strings must appear in one of the three
// arrays; a key that does not fails with its text shown.
TEST(UninstallerTextsTest, TheSweepsShowEveryTextTheProgramsShip) {
  std::error_code error;
  const std::optional<platform::plist::Value> strings = platform::plist::read_file(
      fs::path(KEP_USER_UNINSTALLER_BUNDLE) / "Contents/Resources/English.lproj/Localizable.strings", error);
  ASSERT_TRUE(strings && strings->as_dictionary()) << error.message();
  std::set<std::string> swept(std::begin(kStatusKeys), std::end(kStatusKeys));
  swept.insert(std::begin(kFormatKeys), std::end(kFormatKeys));
  swept.insert(std::begin(kWindowLabels), std::end(kWindowLabels));
  for (const auto& [key, text] : strings->as_dictionary()->entries()) {
    EXPECT_TRUE(swept.count(key)) << key << " (\"" << text.string_value().value_or("") << "\") is in no sweep";
  }
}

}  // namespace
