/*
 * Tests for the preferences host controller. Each test builds a private bundle, a copy of the
 * shipped settings, a HOME and a runtime folder, then starts the controller against them. It
 * drives the controller through window commands on the registry and reads back what the program
 * leaves: the window state files under the runtime folder, the user settings plist, and the
 * captured log and dialog lines. The fixture's start makes a Run whose log and quit callbacks
 * write into that Run. close sends the window close command and runs the loop until quit is set.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/hostile_plists.h"
#include "platform/tests/test_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/clipped_views.h"
#include "platform/ui/dialog_log.h"
#include "preferences/host/prefs_controller.h"
#include "preferences/host/tests/pane_folder.h"

namespace preferences {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::testing_support::ScopedEnv;
using platform::testing_support::TempDir;

// Static storage so the capture-free sink below can reach it; the fixture clears it when each test
// starts, so a test sees only its own dialogs.
std::vector<std::string>& dialog_lines() {
  static std::vector<std::string> lines;
  return lines;
}
// Passed to set_dialog_log_sink as a plain function pointer; every reported dialog line is
// appended in arrival order.
void take_dialog_line(std::string_view line) { dialog_lines().emplace_back(line); }

// A failed read yields "<unreadable>", so it never matches real file content but does match
// another failed read.
std::string read_bytes(const fs::path& path) {
  std::error_code error;
  return platform::files::read_file(path, error).value_or("<unreadable>");
}

// Parent folders are made first so a test can place a file anywhere under HOME; the ASSERT ends
// only this helper, and the calling test carries on.
void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::error_code error;
  ASSERT_TRUE(platform::files::write_atomic(path, bytes, error)) << error.message();
}

// The program's bundle, the server's shipped settings and a private HOME and runtime folder.
class PrefsHostTest : public ::testing::Test {
 protected:
  // One start of the program: its loop, windows, class names and messages.
  struct Run {
    platform::RunLoop loop;
    platform::ui::WindowRegistry windows;
    platform::ui::ClassRegistry classes;
    // Every line passed to the controller's log callback, in order; logged searches these.
    std::vector<std::string> log;
    // Set by the controller's quit callback; close waits on it.
    bool quit = false;
    std::unique_ptr<IMKPreferencesController> controller;
    // The result of awakeFromNib; false when no window stays, as with no loadable pane.
    bool shown = false;

    // Substring match over all lines, so a test can check a fragment of a longer message.
    bool logged(std::string_view text) const {
      for (const auto& line : log) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    }
  };

  // Members are initialised in declaration order, so temp_ exists before the paths built from it;
  // the ScopedEnv members set HOME and the runtime folder for the fixture's whole life.
  PrefsHostTest()
      : home_(temp_.path() / "home"),
        runtime_(temp_.path() / "run"),
        app_(temp_.path() / "IMKKEPPreferences.app"),
        shipped_(temp_.path() / "IMKKEP.app/Contents/Resources/imkkep.plist"),
        home_env_("HOME", home_.string()),
        runtime_env_("KEP_RUNTIME_DIR", runtime_.string()),
        render_env_("KEP_RENDER_DIR", std::nullopt),
        panes_(app_ / "Contents/SharedSupport") {
    fs::create_directories(home_);
    fs::create_directories(runtime_);
    // Leaves the runtime folder open to its owner only.
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::create_directories(app_ / "Contents/Resources/English.lproj");
    // Lays out Info.plist and the English strings where Bundle::at in start looks for them.
    fs::copy_file(KEP_PREFERENCES_INFO, app_ / "Contents/Info.plist");
    fs::copy_file(KEP_PREFERENCES_STRINGS,
                  app_ / "Contents/Resources/English.lproj/Localizable.strings");
    // The shipped settings are copied twice: once into the preferences bundle, and once at
    // shipped_, which Paths hands to the controller as the restore source and which tests compare
    // against.
    fs::copy_file(KEP_SHIPPED_SETTINGS, app_ / "Contents/Resources/imkkep.plist");
    fs::create_directories(shipped_.parent_path());
    fs::copy_file(KEP_SHIPPED_SETTINGS, shipped_);
    // Installed before any start, so alerts answered by default during awakeFromNib are already
    // recorded.
    platform::ui::set_dialog_log_sink(&take_dialog_line);
    dialog_lines().clear();
  }
  // Cleared so the sink never outlives the fixture that owns the captured lines.
  ~PrefsHostTest() override { platform::ui::set_dialog_log_sink(nullptr); }

  void add_pane(const std::string& name, const fs::path& library,
                const std::string& principal_class) {
    // Puts the pane into the SharedSupport folder of the test bundle, which is the search path the
    // controller reports.
    panes_.add(name, library, principal_class);
  }
  // The Pages library with PagesPaneController provides the General, Advanced and nameless pages
  // the tests use.
  void add_pages() { add_pane("Pages", KEP_TEST_PANE_PAGES, "PagesPaneController"); }

  std::unique_ptr<Run> start(bool debug = false) {
    auto run = std::make_unique<Run>();
    auto bundle = platform::Bundle::at(app_);
    EXPECT_TRUE(bundle);
    // The settings folder under HOME and the shipped file; settings_file() names imkkep.plist
    // inside that folder.
    IMKPreferencesController::Paths paths{home_ / "Library/KEP", shipped_};
    // The callbacks capture the raw Run pointer; the unique_ptr keeps the Run at one address after
    // it is returned, so they stay valid as long as the Run lives.
    Run* r = run.get();
    run->controller = std::make_unique<IMKPreferencesController>(
        run->windows, run->loop, *bundle, paths,
        [r](const std::string& line) { r->log.push_back(line); }, [r] { r->quit = true; });
    // Set before awakeFromNib so pane principal classes resolve against this run's registry.
    run->controller->prefsController().setClassRegistry(run->classes);
    run->shown = run->controller->awakeFromNib(debug);
    return run;
  }

  // Runs the loop until `done` holds, for at most ten seconds.
  template <typename Done>
  static bool run_until(Run& run, Done done) {
    // A steady clock keeps the deadline independent of wall-clock changes. done is checked before
    // each 10 ms slice, so a condition that already holds returns true without running the loop.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      run.loop.run_for(10ms);
    }
    return true;
  }

  static void close(Run& run) {
    EXPECT_EQ(run.windows.perform("close Preferences"), "ok");
    // EXPECT rather than ASSERT, so a test still reaches its file checks after a failed close.
    EXPECT_TRUE(run_until(run, [&] { return run.quit; }));
  }

  fs::path window_file(const std::string& name) const {
    // The program writes one state file per window under runtime/windows/<program name>.
    return runtime_ / "windows" / kProgramName / name;
  }
  Dictionary state() const {
    std::error_code error;
    auto value = platform::plist::read_file(window_file("Preferences.state"), error);
    if (!value || !value->as_dictionary()) return {};
    return *value->as_dictionary();
  }
  static std::string text(const Dictionary& dict, std::string_view key) {
    const Value* value = dict.find(key);
    return value && value->as_string() ? *value->as_string() : "<none>";
  }
  static double number(const Dictionary& dict, std::string_view key) {
    const Value* value = dict.find(key);
    // -1 when the key is missing or the value has no real reading.
    return value ? value->real_value().value_or(-1) : -1;
  }
  static Dictionary sub(const Dictionary& dict, std::string_view key) {
    const Value* value = dict.find(key);
    // Returns a copy, so calling it on a temporary is fine.
    return value && value->as_dictionary() ? *value->as_dictionary() : Dictionary{};
  }
  static std::vector<std::string> items(const Dictionary& window_state) {
    // Toolbar item names in stored order; empty when there is no toolbar or no items array.
    std::vector<std::string> names;
    const Dictionary toolbar = sub(window_state, "toolbar");
    const Value* value = toolbar.find("items");
    if (value && value->as_array()) {
      for (const auto& each : *value->as_array()) names.push_back(*each.as_string());
    }
    return names;
  }
  Dictionary user_settings() const {
    std::error_code error;
    auto value = platform::plist::read_file(settings_file(), error);
    return value && value->as_dictionary() ? *value->as_dictionary() : Dictionary{};
  }
  fs::path settings_file() const { return home_ / "Library/KEP/imkkep.plist"; }
  // The view named `identifier` under the window's content in `window_state`.
  static Dictionary view(const Dictionary& window_state, std::string_view identifier) {
    // Depth-first search with an explicit stack, starting at the window's views. The last child
    // pushed is searched first, and each dictionary is copied as it moves.
    std::vector<Dictionary> pending{sub(window_state, "views")};
    while (!pending.empty()) {
      Dictionary each = std::move(pending.back());
      pending.pop_back();
      // The identifier is checked before descending, so an outer view with the name wins over its
      // subviews.
      if (text(each, "identifier") == identifier) return each;
      const Value* subviews = each.find("subviews");
      if (!subviews || !subviews->as_array()) continue;
      for (const auto& child : *subviews->as_array()) {
        if (child.as_dictionary()) pending.push_back(*child.as_dictionary());
      }
    }
    return {};
  }

  // Declared first so its path is ready for the members built from it, and destroyed last, after
  // the environment is restored.
  TempDir temp_;
  fs::path home_;
  fs::path runtime_;
  fs::path app_;
  fs::path shipped_;
  ScopedEnv home_env_;
  ScopedEnv runtime_env_;
  ScopedEnv render_env_;
  testing_support::PaneFolder panes_;
};

TEST_F(PrefsHostTest, ToolbarHoldsTheLoadedPanesInTheLocalizedOrderAndShowsTheFirst) {
  // Each pane after Pages, and the junk bundle, is set up to produce exactly one of the debug
  // messages checked below.
  add_pages();
  add_pane("Good", KEP_TEST_PANE_GOOD, "GoodPaneController");
  add_pane("NoPrincipal", KEP_TEST_PANE_GOOD, "");
  add_pane("Twin", KEP_TEST_PANE_PAGES, "PagesPaneController");
  add_pane("OtherProtocol", KEP_TEST_PANE_ODD, "OtherProtocolController");
  add_pane("Rootless", KEP_TEST_PANE_ODD, "RootlessController");
  // A bundle whose executable holds junk bytes, expected to log "Could not initialize bundle".
  write_bytes(app_ / "Contents/SharedSupport/Broken.bundle/Contents/MacOS/Broken", "junk");
  // Debug on, so the rejected bundles are logged.
  auto run = start(/*debug=*/true);
  ASSERT_TRUE(run->shown);

  Dictionary shown = state();
  // Only the Pages pane's named pages reach the toolbar. Good loads, but its name matches none of
  // the ordered panes.
  EXPECT_EQ(items(shown), (std::vector<std::string>{"General", "Advanced"}));
  EXPECT_EQ(text(shown, "title"), "General");
  EXPECT_EQ(text(sub(shown, "toolbar"), "selected"), "General");
  EXPECT_EQ(shown.find("visible")->bool_value(), true);
  // The page's own size under the toolbar; not resizable either way.
  // The page's own size under the toolbar, on the strip of the restore button; not resizable
  // either way.
  Dictionary frame = sub(shown, "frame");
  // Read from the live toolbar, since the state file's frame includes it.
  const double toolbar_height = run->controller->prefsController().window()->toolbar()->height();
  // The GeneralPage's y is the height of the strip left below the page for the restore button.
  const double strip = number(sub(view(shown, "GeneralPage"), "frame"), "y");
  EXPECT_GT(strip, 0);
  EXPECT_EQ(number(frame, "width"), 380);
  // Window height = page 220 + strip + toolbar; with a strip of 40 and a toolbar of 50 this gives
  // 310.
  EXPECT_EQ(number(frame, "height"), 220 + strip + toolbar_height);
  EXPECT_EQ(number(sub(shown, "minSize"), "width"), 380);
  EXPECT_EQ(number(sub(shown, "maxSize"), "height"), 220 + strip + toolbar_height);

  const std::string shared = (app_ / "Contents/SharedSupport").string();
  // Each debug message is wrapped in this prefix and a trailing "\r\r", checked as one string.
  const std::string prefix = "[--- PREFERENCES DEBUG MESSAGE ---]\r";
  for (const std::string& expected : {
           "Could not obtain name of Principal Class for bundle: " + shared + "/NoPrincipal.bundle",
           "Did not load bundle: " + shared +
               "/Twin.bundle because its Principal Class was already used in another Preference "
               "pane.",
           "Did not load bundle: " + shared +
               "/OtherProtocol.bundle because its Principal Class is either not an NSObject "
               "subclass, or does not conform to the PreferencePane Protocol.",
           "Did not load bundle: " + shared +
               "/Rootless.bundle because its Principal Class is either not an NSObject "
               "subclass, or does not conform to the PreferencePane Protocol.",
           "Could not initialize bundle: " + shared + "/Broken.bundle",
           std::string("Did not add preference pane \"Candidate\" to the toolbar ordering array, "
                       "because that pane does not exist."),
       }) {
    EXPECT_TRUE(run->logged(prefix + expected + "\r\r")) << expected;
  }
  const std::string missing = "Did not add preference pane \"Candidate\"";
  // The missing Candidate pane must be reported once, not once per load attempt.
  EXPECT_EQ(std::count_if(run->log.begin(), run->log.end(),
                          [&](const std::string& line) {
                            return line.find(missing) != std::string::npos;
                          }),
            1);
  // The good pane loaded, yet its name is none of the program's panes; the nameless page
  // answers to its class name.
  EXPECT_FALSE(run->logged("Good.bundle"));
  // A pane with no page name is reached by its principal class name, which also becomes the title.
  EXPECT_TRUE(run->controller->prefsController().loadPrefsPaneNamed("PagesPaneController", true));
  EXPECT_EQ(text(state(), "title"), "PagesPaneController");
  close(*run);
}

TEST_F(PrefsHostTest, DebugMessagesAreSilentWhileDebugIsOff) {
  add_pages();
  add_pane("NoPrincipal", KEP_TEST_PANE_GOOD, "");
  auto run = start(/*debug=*/false);
  ASSERT_TRUE(run->shown);
  // With debug off neither the prefix nor the rejected bundle's name may appear in any line.
  EXPECT_FALSE(run->logged("PREFERENCES DEBUG MESSAGE"));
  EXPECT_FALSE(run->logged("NoPrincipal"));
  close(*run);
}

TEST_F(PrefsHostTest, AToolbarClickSwitchesAndARestartOpensOnTheLastPane) {
  add_pages();
  {
    auto run = start();
    ASSERT_TRUE(run->shown);
    // Taken before the switch, to compare the top edge afterwards.
    const platform::ui::Rect before = run->controller->prefsController().window()->frame();
    ASSERT_EQ(run->windows.perform("click Preferences Advanced"), "ok");
    Dictionary shown = state();
    EXPECT_EQ(text(shown, "title"), "Advanced");
    EXPECT_EQ(text(sub(shown, "toolbar"), "selected"), "Advanced");
    const platform::ui::Rect after = run->controller->prefsController().window()->frame();
    // Advanced is 420 wide against General's 380, so the switch resizes the window.
    EXPECT_EQ(after.width, 420);
    // The top edge is y + height, so the window changes size downward from a fixed top.
    EXPECT_DOUBLE_EQ(after.y + after.height, before.y + before.height);  // the top stays
    // Advanced resizes across only.
    EXPECT_EQ(number(sub(shown, "minSize"), "width"), 0);
    EXPECT_EQ(number(sub(shown, "minSize"), "height"), after.height);

    // The shown pane's item again: nothing changes, nothing is written.
    const std::string bytes = read_bytes(window_file("Preferences.state"));
    ASSERT_EQ(run->windows.perform("click Preferences Advanced"), "ok");
    EXPECT_EQ(read_bytes(window_file("Preferences.state")), bytes);
    close(*run);
  }
  // The program's defaults file under HOME, where the last shown pane is stored on close.
  auto prefs_file = home_ / "Library/Preferences/com.corvana.inputmethod.IMKKEPPreferences.plist";
  std::error_code error;
  auto stored = platform::plist::read_file(prefs_file, error);
  ASSERT_TRUE(stored && stored->as_dictionary()) << error.message();
  EXPECT_EQ(text(*stored->as_dictionary(),
                 "com.corvana.inputmethod.IMKKEPPreferences_Preferences_Last_Pane_Defaults_Key"),
            "Advanced");

  // A second start in the same fixture reads that stored pane and opens on it.
  auto again = start();
  ASSERT_TRUE(again->shown);
  EXPECT_EQ(text(state(), "title"), "Advanced");
  close(*again);
}

TEST_F(PrefsHostTest, ClosingWithNothingChangedLeavesTheFileByteForByte) {
  add_pages();
  // Formatted unlike the program would write it, with the shown page's key already there.
  const std::string bytes =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>GeneralClicks</key><integer>0</integer>  <key>Other</key><string>kept</string>"
      "</dict></plist>\n";
  // Written before start, so the file exists in a layout the program would not produce itself.
  write_bytes(settings_file(), bytes);
  auto run = start();
  ASSERT_TRUE(run->shown);
  close(*run);
  // The value already matches, so nothing is rewritten, not even to reformat.
  EXPECT_EQ(read_bytes(settings_file()), bytes);
  // The PlugCodeTable folder is made even when no settings are saved.
  EXPECT_TRUE(fs::is_directory(home_ / "Library/KEP/PlugCodeTable"));
}

TEST_F(PrefsHostTest, AChangeIsWrittenAndEveryOtherKeyKept) {
  add_pages();
  auto run = start();
  ASSERT_TRUE(run->shown);
  // Clicking the page raises GeneralClicks from its default of 0 to 1.
  ASSERT_EQ(run->windows.perform("click Preferences GeneralPage"), "ok");
  close(*run);
  Dictionary written = user_settings();
  ASSERT_TRUE(written.find("GeneralClicks"));
  EXPECT_EQ(written.find("GeneralClicks")->integer_value(), 1);
  // Every shipped key stays as it was.
  std::error_code error;
  auto shipped = platform::plist::read_file(shipped_, error);
  ASSERT_TRUE(shipped && shipped->as_dictionary());
  for (const auto& entry : shipped->as_dictionary()->entries()) {
    const Value* value = written.find(entry.first);
    ASSERT_TRUE(value) << entry.first;
    EXPECT_EQ(*value, entry.second) << entry.first;
  }
  // GeneralClicks is the only key beyond the shipped ones; with N shipped keys the file holds N +
  // 1.
  EXPECT_EQ(written.size(), shipped->as_dictionary()->size() + 1);
}

TEST_F(PrefsHostTest, AUserWithoutASettingsFileGetsTheShownPanesValuesOnClose) {
  add_pages();
  auto run = start();
  ASSERT_TRUE(run->shown);
  // Nothing is written at start, only on close.
  EXPECT_FALSE(fs::exists(settings_file()));
  close(*run);
  Dictionary written = user_settings();
  ASSERT_TRUE(written.find("GeneralClicks"));
  EXPECT_EQ(written.find("GeneralClicks")->integer_value(), 0);
  // Only pages that were shown contribute their values.
  EXPECT_FALSE(written.find("AdvancedClicks"));  // never shown
}

TEST_F(PrefsHostTest, AnUnreadableSettingsFileIsNeverWrittenOver) {
  add_pages();
  const std::string bytes = "<plist><dict><key>broken";
  write_bytes(settings_file(), bytes);
  auto run = start();
  ASSERT_TRUE(run->shown);
  // The read failure is logged at start, before any change is made.
  EXPECT_TRUE(run->logged("cannot be read"));
  ASSERT_EQ(run->windows.perform("click Preferences GeneralPage"), "ok");
  close(*run);
  // Even after a change, the unreadable bytes stay.
  EXPECT_EQ(read_bytes(settings_file()), bytes);
  EXPECT_TRUE(run->logged("Settings are not saved"));
}

TEST_F(PrefsHostTest, AFailedSaveIsLoggedAndShown) {
  add_pages();
  // A file where the settings folder goes.
  write_bytes(home_ / "Library/KEP", "in the way");
  auto run = start();
  ASSERT_TRUE(run->shown);
  ASSERT_EQ(run->windows.perform("click Preferences GeneralPage"), "ok");
  close(*run);
  EXPECT_TRUE(run->logged("Could not save the settings to " + settings_file().string()));
  // Exactly one dialog, the save failure, answered by default since no one clicks it.
  ASSERT_EQ(dialog_lines().size(), 1u);
  EXPECT_NE(dialog_lines()[0].find("answered by default: OK"), std::string::npos)
      << dialog_lines()[0];
}

TEST_F(PrefsHostTest, WithNoLoadablePaneTheAlertIsAnsweredByDefaultAndNoWindowStays) {
  add_pane("NoPrincipal", KEP_TEST_PANE_GOOD, "");
  add_pane("Rootless", KEP_TEST_PANE_ODD, "RootlessController");
  auto run = start(/*debug=*/true);
  // Every pane is rejected, so awakeFromNib reports nothing shown.
  EXPECT_FALSE(run->shown);
  ASSERT_EQ(dialog_lines().size(), 1u);
  EXPECT_NE(dialog_lines()[0].find("answered by default: OK"), std::string::npos)
      << dialog_lines()[0];
  std::error_code error;
  auto alert = platform::plist::read_file(window_file("alert.state"), error);
  ASSERT_TRUE(alert && alert->as_dictionary()) << error.message();
  // After its default answer the alert's state records it as no longer visible.
  EXPECT_EQ(alert->as_dictionary()->find("visible")->bool_value(), false);
  const Dictionary alert_shows = sub(*alert->as_dictionary(), "shows");
  EXPECT_EQ(text(alert_shows, "informative"),
            "Preferences are not available for IMKKEPPreferences.");
  EXPECT_EQ(text(alert_shows, "answeredBy"), "by default");
  EXPECT_TRUE(run->logged("Could not load any valid preference panes. The preference pane "
                          "bundle extension was \"bundle\" and the search path was: " +
                          (app_ / "Contents/SharedSupport").string()));
  // Neither a Preferences window state nor a settings file is ever created.
  EXPECT_FALSE(fs::exists(window_file("Preferences.state")));
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(PrefsHostTest, RestoreReplacesTheFileOnYesAndChangesNothingOnNo) {
  add_pages();
  const std::string bytes =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>GeneralClicks</key><integer>5</integer></dict></plist>\n";
  write_bytes(settings_file(), bytes);
  auto run = start();
  ASSERT_TRUE(run->shown);
  // -1 when the page view is absent, so a missing page is told apart from a zero count.
  auto page_count = [&] {
    Dictionary page = view(state(), "GeneralPage");
    return page.empty() ? -1.0 : number(page, "count");
  };
  // The count shown comes from the GeneralClicks value of 5 written above.
  EXPECT_EQ(page_count(), 5);

  // The question asked by the window's button, a sheet on the window.
  ASSERT_EQ(run->windows.perform("click Preferences RestoreDefaults"), "ok");
  // Cast on the assumption that the registry's "alert" window is an Alert; checked non-null next.
  auto* question = static_cast<platform::ui::Alert*>(run->windows.find("alert"));
  ASSERT_TRUE(question && question->is_running());
  EXPECT_EQ(question->informative_text(), "Restore all settings to their defaults?");
  // The question is a sheet attached to the Preferences window.
  EXPECT_EQ(text(state(), "attachedSheet"), "alert");
  // A second click while it shows asks nothing more.
  ASSERT_EQ(run->windows.perform("click Preferences RestoreDefaults"), "ok");
  // Still the same object, so the second click made no new question.
  EXPECT_EQ(run->windows.find("alert"), question);
  ASSERT_EQ(run->windows.perform("answer alert BUTTON_NO"), "ok");
  ASSERT_TRUE(run_until(*run, [&] { return !question->is_running(); }));
  // Extra loop time lets any work after the NO answer run before the file is checked.
  run->loop.run_for(50ms);
  EXPECT_EQ(read_bytes(settings_file()), bytes);
  EXPECT_FALSE(run->logged("Restore resource"));
  EXPECT_EQ(page_count(), 5);

  // The answer is given ahead of the click, and the next question takes it.
  ASSERT_EQ(run->windows.perform("answer alert BUTTON_YES"), "ok");
  ASSERT_EQ(run->windows.perform("click Preferences RestoreDefaults"), "ok");
  // The reload log line marks the end of the restore, so the file checks wait for it.
  ASSERT_TRUE(run_until(*run, [&] { return run->logged("Reload the configuration..."); }));
  EXPECT_EQ(read_bytes(settings_file()), read_bytes(shipped_));
  EXPECT_TRUE(run->logged("Restore resource " + shipped_.string() + " to " +
                          settings_file().string()));
  EXPECT_EQ(page_count(), 0);  // the shown page reads the shipped values at once
}

TEST_F(PrefsHostTest, TheRestoreButtonSitsBelowEveryPaneAndShowsWhole) {
  add_pages();
  auto run = start();
  ASSERT_TRUE(run->shown);
  // The nameless page is loaded by its class name, like the others by their page names.
  for (const std::string pane : {"General", "Advanced", "PagesPaneController"}) {
    ASSERT_TRUE(run->controller->prefsController().loadPrefsPaneNamed(pane, true)) << pane;
    const Dictionary shown = state();
    const Dictionary button = view(shown, "RestoreDefaults");
    ASSERT_FALSE(button.empty()) << pane;
    EXPECT_EQ(text(button, "title"), "Restore Defaults…");
    EXPECT_FALSE(button.find("hidden")) << pane;
    // The nameless page's view is identified as NamelessPage, the others as their name plus
    // "Page".
    const std::string page_name = pane == "PagesPaneController" ? "NamelessPage" : pane + "Page";
    const Dictionary page = sub(view(shown, page_name), "frame");
    const Dictionary frame = sub(button, "frame");
    EXPECT_GT(number(frame, "x"), 0) << pane;
    EXPECT_GT(number(frame, "y"), 0) << pane;
    // The button's top edge is at or below the page's bottom edge, so it lies in the strip under
    // the page.
    EXPECT_LE(number(frame, "y") + number(frame, "height"), number(page, "y")) << pane;
    EXPECT_LE(number(frame, "x") + number(frame, "width"), number(sub(shown, "frame"), "width"));
    // clipped_views takes a Value, so the state dictionary is wrapped.
    const auto cut = platform::ui::clipped_views(Value(shown), /*include_truncated=*/true);
    EXPECT_TRUE(cut.empty()) << pane << ":\n" << platform::ui::describe(cut);
  }
  close(*run);
}

// What shows the file was left alone: the same inode, type, size and time, and for a regular
// file of settings size the same bytes.
struct FileMark {
  ino_t inode = 0;
  mode_t mode = 0;
  off_t size = 0;
  timespec modified{};
  std::string bytes;

  // lstat does not follow links, so a link's own inode and mode are compared and a FIFO is never
  // opened. On failure every field stays zero.
  static FileMark of(const fs::path& path) {
    FileMark mark;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return mark;
    mark = {info.st_ino, info.st_mode, info.st_size, info.st_mtim, {}};
    // Bytes are read only for regular files under 1 MiB. This skips FIFOs, devices and the 64 MiB
    // sparse file, while the nested-array files, about 3,000,000 bytes of tags, are compared by
    // inode, size and time alone.
    if (S_ISREG(info.st_mode) && info.st_size < (1 << 20)) mark.bytes = read_bytes(path);
    return mark;
  }
  bool operator==(const FileMark& other) const {
    // Both seconds and nanoseconds of the modification time must match, so a rewrite within the
    // same second still shows.
    return inode == other.inode && mode == other.mode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
  }
};

struct BadSettingsFile {
  const char* name;
  // Puts the bad file in place.
  std::function<void(const fs::path& file, const fs::path& shipped)> make;
  // The expected text, found in parentheses in the log and after "Reason: " in the alert.
  const char* reason;
};

// 200,000 levels of arrays between `head` and `tail`.
std::string nested_arrays(std::string_view head, std::string_view tail) {
  std::string bytes(head);
  // Each "<array>" is 7 bytes and each "</array>" 8, so 200,000 of each give 3,000,000 bytes
  // between head and tail.
  for (int i = 0; i < 200'000; ++i) bytes += "<array>";
  for (int i = 0; i < 200'000; ++i) bytes += "</array>";
  return bytes += tail;
}

TEST_F(PrefsHostTest, AnUnreadableSettingsFileIsToldInAnAlertAndLeftAlone) {
  add_pages();
  const std::vector<BadSettingsFile> cases = {
      {"a FIFO, which must not be waited on",
       [](const fs::path& file, const fs::path&) {
         // Opening a FIFO for reading would wait for a writer, which the program must not do.
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       "not a regular file"},
      {"a link to a device",
       [](const fs::path& file, const fs::path&) { fs::create_symlink("/dev/zero", file); },
       "not a regular file"},
      {"a link to nothing, which is the user's and not a missing file",
       [](const fs::path& file, const fs::path&) { fs::create_symlink("gone.plist", file); },
       "a link to gone.plist, which does not exist"},
      {"a link to itself",
       [](const fs::path& file, const fs::path&) {
         // A relative link to its own name resolves to itself, giving "Too many levels of symbolic
         // links".
         fs::create_symlink(file.filename(), file);
       },
       "Too many levels of symbolic links"},
      {"a list nested 200,000 deep",
       [](const fs::path& file, const fs::path&) {
         write_bytes(file, nested_arrays("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<plist version=\"1.0\">",
                                         "</plist>\n"));
       },
       "a property list nested too deeply"},
      {"a list whose depth hides in a comment that seems to open inside an instruction",
       [](const fs::path& file, const fs::path&) {
         write_bytes(file, nested_arrays("<?xml version=\"1.0\"?><?x > <!-- ?><plist>",
                                         "</plist> -->"));
       },
       "a property list nested too deeply"},
      {"a binary list chaining 70,000 deep behind wide counts",
       [](const fs::path& file, const fs::path&) {
         write_bytes(file, platform::testing_support::hostile_binary_chain());
       },
       "a property list nested too deeply"},
      {"a binary list doubling at each of 40 levels behind wide counts",
       [](const fs::path& file, const fs::path&) {
         write_bytes(file, platform::testing_support::hostile_binary_doubling());
       },
       "a property list holding too many objects"},
      {"a sparse 64 MiB file",
       [](const fs::path& file, const fs::path&) {
         write_bytes(file, "");
         // 64u << 20 is 67,108,864 bytes, made with resize so no data is written.
         fs::resize_file(file, 64u << 20);
       },
       "larger than the size this file may have"},
      {"a truncated file",
       [](const fs::path& file, const fs::path& shipped) {
         const std::string whole = read_bytes(shipped);
         // Half of the shipped bytes, cut mid-document.
         write_bytes(file, whole.substr(0, whole.size() / 2));
       },
       "not a property list"},
      {"an array instead of a dictionary",
       [](const fs::path& file, const fs::path&) {
         write_bytes(file,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                     "<array><string>GeneralClicks</string></array></plist>\n");
       },
       "not a dictionary"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    // Each case starts without a settings folder or window states left by the previous case.
    fs::remove_all(home_ / "Library/KEP");
    fs::remove_all(runtime_ / "windows");
    fs::create_directories(settings_file().parent_path());
    bad.make(settings_file(), shipped_);
    const FileMark before = FileMark::of(settings_file());
    // A nonzero inode shows lstat found the entry, dangling links included.
    ASSERT_NE(before.inode, 0u);

    auto run = start();
    ASSERT_TRUE(run->shown);
    EXPECT_EQ(state().find("visible")->bool_value(), true);
    EXPECT_TRUE(run->controller->settingsUnreadable());
    EXPECT_TRUE(run->logged("(" + std::string(bad.reason) + ")"));

    std::error_code error;
    const auto alert = platform::plist::read_file(window_file("settings-alert.state"), error);
    ASSERT_TRUE(alert && alert->as_dictionary()) << error.message();
    EXPECT_EQ(alert->as_dictionary()->find("visible")->bool_value(), true);
    const Dictionary shows = sub(*alert->as_dictionary(), "shows");
    EXPECT_EQ(text(shows, "message"), "The settings file could not be read");
    EXPECT_EQ(text(shows, "informative"),
              settings_file().string() +
                  " is left as it is and no setting will be saved. Reason: " + bad.reason + ".");
    // The alert is still running at this point, not yet answered by default.
    EXPECT_EQ(shows.find("running")->bool_value(), true);
    const auto cut = platform::ui::clipped_views(*alert, /*include_truncated=*/true);
    EXPECT_TRUE(cut.empty()) << platform::ui::describe(cut);
    // The alert is also rendered to an image beside its state.
    EXPECT_TRUE(fs::exists(window_file("settings-alert.png")));

    // A change in a pane, then the close: nothing is written over the file.
    ASSERT_EQ(run->windows.perform("click Preferences GeneralPage"), "ok");
    // The alert is answered before close, so the close is not held up by it.
    ASSERT_EQ(run->windows.perform("answer alert OK"), "ok");
    close(*run);
    EXPECT_TRUE(run->logged("Settings are not saved"));
    // Same inode, type, size and time: the file was neither replaced nor touched.
    EXPECT_TRUE(FileMark::of(settings_file()) == before);
    std::vector<std::string> left;
    // Only the two expected entries remain, so a save attempt left no side file behind.
    for (const auto& entry : fs::directory_iterator(settings_file().parent_path())) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"PlugCodeTable", "imkkep.plist"}));
  }
}

TEST_F(PrefsHostTest, ARestoreReplacesAnUnreadableFileAndSavesAgain) {
  add_pages();
  write_bytes(settings_file(), "<plist><dict><key>broken");
  auto run = start();
  ASSERT_TRUE(run->shown);
  ASSERT_TRUE(run->controller->settingsUnreadable());
  // The alert about the file ends first; the question then takes the answer.
  ASSERT_EQ(run->windows.perform("click settings-alert OK"), "ok");
  ASSERT_TRUE(run_until(*run, [&] {
    return !static_cast<platform::ui::Alert*>(run->windows.find("settings-alert"))->is_running();
  }));
  ASSERT_EQ(run->windows.perform("answer alert BUTTON_YES"), "ok");
  ASSERT_EQ(run->windows.perform("click Preferences RestoreDefaults"), "ok");
  ASSERT_TRUE(run_until(*run, [&] { return run->logged("Reload the configuration..."); }));
  EXPECT_EQ(read_bytes(settings_file()), read_bytes(shipped_));
  // A successful restore clears the unreadable flag, so saving works again.
  EXPECT_FALSE(run->controller->settingsUnreadable());

  // Settings are saved again.
  ASSERT_EQ(run->windows.perform("click Preferences GeneralPage"), "ok");
  close(*run);
  // With the flag cleared, the close saves and does not log the refusal.
  EXPECT_FALSE(run->logged("Settings are not saved"));
  const Dictionary saved = user_settings();
  const Value* clicks = saved.find("GeneralClicks");
  ASSERT_TRUE(clicks);
  EXPECT_EQ(clicks->integer_value(), 1);
}

}  // namespace
}  // namespace preferences
