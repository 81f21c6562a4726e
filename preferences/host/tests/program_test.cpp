// The staged program as a user meets it: one copy at a time, its panes, its last pane and its
// settings, the restore question, and a start with no pane to show.
#include "preferences/host/tests/staged_program.h"

namespace preferences {
namespace {

using namespace testing_support;

using ProgramTest = StagedProgramTest;

// With one test pane bundle added, the toolbar must list exactly General then Advanced, and a PNG
// of the window must sit beside its state file.
TEST_F(ProgramTest, OneCopyShowsThePanesSwitchesRemembersAndWritesOnClose) {
  panes().add("Pages", KEP_TEST_PANE_PAGES, "PagesPaneController");
  // Each launched pid is kept by the fixture, so a copy left running is killed when the test ends.
  pid_t first = launch();
  ASSERT_TRUE(wait_for_state("title", "General"));
  Dictionary state = read_dictionary(window_file("Preferences.state"));
  EXPECT_EQ(toolbar_items(state), (std::vector<std::string>{"General", "Advanced"}));
  EXPECT_TRUE(fs::exists(window_file("Preferences.png")));

  // "ok" only says the command was taken; the title is polled because the state file follows the
  // click later.
  ASSERT_EQ(control("click Preferences Advanced"), "ok");
  ASSERT_TRUE(wait_for_state("title", "Advanced"));
  // One click on the Advanced page is what must show up as AdvancedClicks = 1 in the saved
  // settings.
  ASSERT_EQ(control("click Preferences AdvancedPage"), "ok");
  ASSERT_EQ(control("close Preferences"), "ok");
  EXPECT_EQ(exit_status(first), 0);
  // The file is read only after the process ended with status 0, so it holds what was written on
  // close, in the private HOME.
  Dictionary settings = read_dictionary(home_ / "Library/KEP/imkkep.plist");
  ASSERT_TRUE(settings.find("AdvancedClicks"));
  EXPECT_EQ(settings.find("AdvancedClicks")->integer_value(), 1);
  EXPECT_TRUE(fs::is_directory(home_ / "Library/KEP/PlugCodeTable"));

  // The restart opens on the pane shown last.
  fs::remove(window_file("Preferences.state"));
  // The old state file was removed first, so a title of "Advanced" can only come from the new
  // process.
  close_after(launch(), "title", "Advanced");
}

// The second copy is expected to exit 0, and the first copy must still be running and must have
// made its window key.
TEST_F(ProgramTest, ASecondStartHasTheFirstShowItsWindowAndEnds) {
  panes().add("Pages", KEP_TEST_PANE_PAGES, "PagesPaneController");
  pid_t first = launch();
  // The first copy's window is up before the second starts, so the second has a copy to ask.
  ASSERT_TRUE(wait_for_state("visible", "1"));
  // It ends well only once the first copy answered its "show".
  EXPECT_EQ(exit_status(launch()), 0);
  // A zero timeout only polls; nullopt means the first copy has not ended.
  EXPECT_EQ(platform::process::wait_for_exit(first, 0ms), std::nullopt) << "the first copy ended";
  close_after(first, "key", "1");
}

// The view named `identifier` anywhere under `view` in a window's state.
const Dictionary* find_view(const Dictionary& view, std::string_view identifier) {
  // Depth-first search: the view itself is checked before its subviews, and the first match in
  // order is returned.
  if (const Value* name = view.find("identifier"); name && name->string_value() == identifier) {
    return &view;
  }
  const Value* subviews = view.find("subviews");
  // A view without a `subviews` array ends this branch; children that are not dictionaries are
  // skipped below.
  if (!subviews || !subviews->as_array()) return nullptr;
  for (const auto& each : *subviews->as_array()) {
    if (!each.as_dictionary()) continue;
    if (const Dictionary* found = find_view(*each.as_dictionary(), identifier)) return found;
  }
  return nullptr;
}

// The window's own button, and a pane's through the host's restore function.
class RestoreTest : public StagedProgramTest,
                    public ::testing::WithParamInterface<const char*> {};

// Each restore test runs twice, once for each button identifier.
INSTANTIATE_TEST_SUITE_P(Buttons, RestoreTest,
                         ::testing::Values("RestoreDefaults", "RestoreButton"));

TEST_P(RestoreTest, RestoreReplacesTheUserFileWithTheShippedOneOnlyOnYes) {
  const std::string click = std::string("click Preferences ") + GetParam();
  panes().add("Pages", KEP_TEST_PANE_PAGES, "PagesPaneController");
  const fs::path settings = home_ / "Library/KEP/imkkep.plist";
  // A user file in which AdvancedClicks is 7, which the Advanced page shows as its count.
  const std::string mine =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>AdvancedClicks</key><integer>7</integer></dict></plist>\n";
  std::error_code error;
  fs::create_directories(settings.parent_path());
  // Written before launch, so the program reads this file at start.
  ASSERT_TRUE(platform::files::write_atomic(settings, mine, error));
  auto bytes = [](const fs::path& file) {
    std::error_code ignored;
    return platform::files::read_file(file, ignored).value_or("<unreadable>");
  };
  // Gives -1 when the state, its views, the page or its count is missing, so a page not yet shown
  // never matches 7 or 0.
  auto advanced_count = [&] {
    Dictionary state = read_dictionary(window_file("Preferences.state"));
    const Value* views = state.find("views");
    const Dictionary* page =
        views && views->as_dictionary() ? find_view(*views->as_dictionary(), "AdvancedPage")
                                        : nullptr;
    const Value* count = page ? page->find("count") : nullptr;
    return count ? count->integer_value().value_or(-1) : -1;
  };

  pid_t pid = launch();
  ASSERT_TRUE(wait_for_state("title", "General"));
  ASSERT_EQ(control("click Preferences Advanced"), "ok");
  ASSERT_TRUE(wait_for_state("title", "Advanced"));
  EXPECT_EQ(advanced_count(), 7);

  // The answer is set before the click, so the alert takes it at once, and alert.state records it.
  ASSERT_EQ(control("answer alert BUTTON_NO"), "ok");
  ASSERT_EQ(control(click), "ok");
  ASSERT_TRUE(wait_for_state("shows.answer", "BUTTON_NO", "alert.state"));
  // After No, the user file must be byte for byte what was written, and the page still shows 7.
  EXPECT_EQ(bytes(settings), mine);
  EXPECT_EQ(advanced_count(), 7);

  ASSERT_EQ(control("answer alert BUTTON_YES"), "ok");
  ASSERT_EQ(control(click), "ok");
  ASSERT_TRUE(wait_for_state("shows.answer", "BUTTON_YES", "alert.state"));
  // After Yes, the file is polled for up to a minute, because the restore runs after the question
  // ends.
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (bytes(settings) != bytes(KEP_SHIPPED_SETTINGS) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(bytes(settings), bytes(KEP_SHIPPED_SETTINGS));
  // The shown page reads the shipped settings, which have no count of its own.
  deadline = std::chrono::steady_clock::now() + 60s;
  // The page reloads later, so its count is also polled until it reads 0.
  while (advanced_count() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(advanced_count(), 0);
  ASSERT_EQ(control("close Preferences"), "ok");
  EXPECT_EQ(exit_status(pid), 0);
}

// A symlink to /dev/zero as the settings file must be reported as not a regular file, and a
// restore must replace it.
TEST_F(ProgramTest, AnUnreadableFileIsToldAndARestoreReplacesIt) {
  panes().add("Pages", KEP_TEST_PANE_PAGES, "PagesPaneController");
  const fs::path settings = home_ / "Library/KEP/imkkep.plist";
  fs::create_directories(settings.parent_path());
  fs::create_symlink("/dev/zero", settings);
  pid_t pid = launch();
  ASSERT_TRUE(wait_for_state("visible", "1"));
  // The settings alert has its own state file, separate from the restore question's alert.state.
  ASSERT_TRUE(wait_for_state("visible", "1", "settings-alert.state"));
  Dictionary alert = read_dictionary(window_file("settings-alert.state"));
  const Value* shows = alert.find("shows");
  ASSERT_TRUE(shows && shows->as_dictionary());
  EXPECT_EQ(text(*shows->as_dictionary(), "informative"),
            settings.string() +
                " is left as it is and no setting will be saved. Reason: not a regular file.");

  // The settings alert is dismissed first; the Yes answer is then set before the restore button is
  // clicked.
  ASSERT_EQ(control("click settings-alert OK"), "ok");
  ASSERT_EQ(control("answer alert BUTTON_YES"), "ok");
  ASSERT_EQ(control("click Preferences RestoreDefaults"), "ok");
  ASSERT_TRUE(wait_for_state("shows.answer", "BUTTON_YES", "alert.state"));
  // The restore runs once the question ended: the link is then a copy of the shipped file.
  std::error_code error;
  const std::string shipped_bytes =
      platform::files::read_file(KEP_SHIPPED_SETTINGS, error).value_or("<unreadable>");
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (platform::files::read_file(settings, error) != shipped_bytes &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(platform::files::read_file(settings, error), shipped_bytes);
  // A click on the General page gives the close a change to save into the replaced file.
  ASSERT_EQ(control("click Preferences GeneralPage"), "ok");
  ASSERT_EQ(control("close Preferences"), "ok");
  EXPECT_EQ(exit_status(pid), 0);
  // The link was replaced by a file of the shipped settings and the click saved on close.
  EXPECT_FALSE(fs::is_symlink(settings));
  // The saved file is the shipped keys plus GeneralClicks; the size check counts on the shipped
  // file having no GeneralClicks key.
  Dictionary saved = read_dictionary(settings);
  ASSERT_TRUE(saved.find("GeneralClicks"));
  EXPECT_EQ(saved.find("GeneralClicks")->integer_value(), 1);
  auto shipped = platform::plist::read_file(KEP_SHIPPED_SETTINGS, error);
  ASSERT_TRUE(shipped && shipped->as_dictionary());
  EXPECT_EQ(saved.size(), shipped->as_dictionary()->size() + 1);
}

TEST_F(ProgramTest, WithNoLoadablePaneTheAlertTakesItsDefaultAndTheProgramEnds) {
  // A pane bundle with an empty principal class name gives no loadable pane.
  panes().add("NoPrincipal", KEP_TEST_PANE_GOOD, "");
  pid_t pid = launch();
  // With no pane to show, the program ends by itself with status 1 after the alert takes its
  // default, OK.
  EXPECT_EQ(exit_status(pid), 1);
  Dictionary alert = read_dictionary(window_file("alert.state"));
  // The alert was closed by then ("0"), and it is the Preferences window that never wrote a state
  // file.
  EXPECT_EQ(text(alert, "visible"), "0");
  const Value* shows = alert.find("shows");
  ASSERT_TRUE(shows && shows->as_dictionary());
  EXPECT_EQ(text(*shows->as_dictionary(), "informative"),
            "Preferences are not available for IMKKEPPreferences.");
  EXPECT_EQ(text(*shows->as_dictionary(), "answer"), "OK");
  EXPECT_FALSE(fs::exists(window_file("Preferences.state")));
}

}  // namespace
}  // namespace preferences
