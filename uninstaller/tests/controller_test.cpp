// The shared window controller, driven through its window as a person would: the states of
// the window, the runs of both programs on a scratch root and home, and their failures.
#include <sys/wait.h>
#include <unistd.h>

#include "controller_fixture.h"
#include "platform/ui/screens.h"
#include "uninstaller/path_removal.h"

namespace {

using namespace uninstaller_test;

// Each TEST_F gets a fresh scratch root, home and log from the fixture.
class ControllerTest : public ControllerFixture {};

TEST_F(ControllerTest, ReadyWindowHidesStatusAndBarAndSitsInTheMiddle) {
  scratch_.install_system();
  start(Variant::User);
  EXPECT_TRUE(view<platform::ui::TextField>("status").is_hidden());
  EXPECT_TRUE(progress().is_hidden());
  EXPECT_TRUE(view<platform::ui::CheckBox>("keep").is_on());
  EXPECT_FALSE(view<platform::ui::CheckBox>("keep").is_hidden());
  EXPECT_TRUE(button("yesButton").is_enabled());
  EXPECT_EQ(button("yesButton").title(), "<UNINSTALL_TITLE>");
  EXPECT_EQ(button("noButton").title(), "<CANCEL_TITLE>");
  // The window's horizontal centre must equal the visible screen frame's centre.
  const platform::ui::Rect visible = platform::ui::main_screen().visible_frame;
  const platform::ui::Rect frame = controller_->window().frame();
  EXPECT_DOUBLE_EQ(frame.x + frame.width / 2, visible.x + visible.width / 2);
  EXPECT_TRUE(controller_->window().is_visible());
  // Cancel in the ready window quits with status 0 and removes nothing.
  click("noButton");
  EXPECT_EQ(quit_status_, 0);
  EXPECT_TRUE(fs::exists(scratch_.bundle()));
}

TEST_F(ControllerTest, WithoutTheInputMethodOnlyQuitIsOffered) {
  for (Variant variant : {Variant::User, Variant::Admin}) {
    SCOPED_TRACE(kepuninstaller::program_name(variant));
    // The controller from the previous variant is destroyed before the next starts on the same
    // scratch tree.
    controller_.reset();
    // Only the plug-in exists, not the bundle, which is enough for the not-installed state.
    fs::create_directories(scratch_.plugin());
    start(variant);
    EXPECT_EQ(status(), "<IMKKEP_NOT_INSTALLED>");
    EXPECT_FALSE(view<platform::ui::TextField>("status").is_hidden());
    EXPECT_FALSE(button("yesButton").is_enabled());
    EXPECT_TRUE(button("noButton").is_enabled());
    EXPECT_EQ(button("noButton").title(), "<QUIT_TITLE>");
    EXPECT_TRUE(view<platform::ui::CheckBox>("keep").is_hidden());
    // A click on the disabled button starts nothing.
    windows_.perform("click Uninstaller yesButton");
    EXPECT_FALSE(controller_->is_working());
    EXPECT_TRUE(fs::exists(scratch_.plugin()));
  }
}

// One parameter set: the program variant and whether the keep box stays on.
struct RunCase {
  const char* name;
  Variant variant;
  bool keep;
};

class RunTest : public ControllerFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, RemovesTheBundlesStopsOnlyThisSystemsProgramsAndTheDataUnlessKept) {
  const RunCase& c = GetParam();
  scratch_.install_system();
  scratch_.install_user_data();
  // The server runs from inside the bundle, and the outsider shares its name but runs from
  // elsewhere.
  const pid_t server = scratch_.start_program(scratch_.bundle() / "Contents/MacOS/IMKKEP");
  const pid_t outsider = scratch_.start_program(scratch_.path() / "elsewhere/IMKKEP");
  // Companions running from inside the bundle: the updater and the sentence service by their
  // names, and one of a name no list holds.
  const fs::path support = scratch_.bundle() / "Contents/SharedSupport";
  const pid_t companions[] = {
      scratch_.start_program(support / "KEPUpdater.app/Contents/MacOS/KEPUpdater"),
      scratch_.start_program(support / "IMKKEPSentenceParser.app/Contents/MacOS/IMKKEPSentenceParser"),
      scratch_.start_program(support / "Later.app/Contents/MacOS/KEPLaterCompanion"),
  };
  start(c.variant);
  // The keep box starts on, so one click turns it off and asks for the user's data to go too.
  if (!c.keep) click("keep");
  click("yesButton");
  // Both buttons are disabled as soon as the run starts.
  EXPECT_FALSE(button("yesButton").is_enabled());
  EXPECT_FALSE(button("noButton").is_enabled());
  ASSERT_TRUE(wait_for_run_end());

  // symlink_status is used so that a link left at the path would still count as present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.bundle())));
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.plugin())));
  // The bundle's and the plug-in's parent folders stay, and nothing else is left in Library.
  EXPECT_EQ(names_in(scratch_.root() / "Library"), (std::vector<std::string>{"Input Methods", "QuickLook"}));
  EXPECT_EQ(fs::exists(scratch_.data_folder()), c.keep);
  for (const std::string& file : scratch_.preference_files()) {
    EXPECT_EQ(fs::exists(scratch_.preferences() / file), c.keep) << file;
  }
  // A preference file not named by any bundle stays in both cases.
  EXPECT_TRUE(fs::exists(scratch_.preferences() / Scratch::kForeignPreferences));

  const std::optional<int> stopped = scratch_.ended(server);
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(WIFSIGNALED(*stopped) && WTERMSIG(*stopped) == SIGTERM) << *stopped;
  // A zero wait only checks: the outsider must still be running, because its executable lies
  // outside the bundle.
  EXPECT_FALSE(scratch_.ended(outsider, std::chrono::milliseconds(0)));
  for (const pid_t companion : companions) {
    const std::optional<int> ended = scratch_.ended(companion);
    ASSERT_TRUE(ended) << companion;
    EXPECT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGTERM) << *ended;
  }

  EXPECT_EQ(status(), "<REMOVE_DONE>");
  // 4 is the progress value of a completed run. A run that stops early leaves it lower, as the
  // failure tests check.
  EXPECT_EQ(progress().double_value(), 4);
  EXPECT_FALSE(progress().is_animating());
  EXPECT_EQ(button("noButton").title(), "<QUIT_TITLE>");
  EXPECT_TRUE(button("noButton").is_enabled());
  EXPECT_FALSE(button("yesButton").is_enabled());
  // The only workspace request of the run is the switch of input source.
  EXPECT_EQ(workspace_requests(), std::vector<std::string>{"select-input-source US"});
  EXPECT_TRUE(logged("ASCII input source is 'US'. Switch to this language input source."));
  EXPECT_TRUE(logged("Shutdown process \"IMKKEPSimp2TradConverter\""));
  EXPECT_TRUE(logged("Shutdown process \"KEPUpdater\""));
  EXPECT_TRUE(logged("Shutdown process \"KEPLaterCompanion\""));
  // The run does not quit by itself; only the Quit button ends the program.
  EXPECT_FALSE(quit_status_);
  click("noButton");
  EXPECT_EQ(quit_status_, 0);
}

// The param name becomes the test name suffix, e.g. Runs/RunTest.Run/UserKeep.
INSTANTIATE_TEST_SUITE_P(Runs, RunTest,
                         ::testing::Values(RunCase{"UserKeep", Variant::User, true},
                                           RunCase{"UserRemoveData", Variant::User, false},
                                           RunCase{"AdminKeep", Variant::Admin, true},
                                           RunCase{"AdminRemoveData", Variant::Admin, false}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

TEST_F(ControllerTest, LinksInsideWhatIsRemovedAreRemovedNotFollowed) {
  scratch_.install_system();
  scratch_.install_user_data();
  write_file(scratch_.path() / "outside/precious/file", "keep me");
  // The bundle's Resources folder is a link to a folder outside, and the data folder holds a link
  // to a file outside.
  fs::create_directory_symlink(scratch_.path() / "outside/precious", scratch_.bundle() / "Contents/Resources");
  fs::create_symlink(scratch_.path() / "outside/precious/file", scratch_.data_folder() / "linked-file");
  // The plug-in itself is a link to a folder elsewhere.
  fs::remove_all(scratch_.plugin());
  fs::create_directory_symlink(scratch_.path() / "outside", scratch_.plugin());
  start(Variant::Admin);
  // Keep is turned off so that the data folder and its link are removed too.
  click("keep");
  click("yesButton");
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(status(), "<REMOVE_DONE>");
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.bundle())));
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.plugin())));
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.data_folder())));
  // Everything outside survives: only the links were removed, and nothing they pointed at.
  EXPECT_EQ(names_in(scratch_.path() / "outside"), std::vector<std::string>{"precious"});
  EXPECT_EQ(names_in(scratch_.path() / "outside/precious"), std::vector<std::string>{"file"});
}

// A system folder on the way to the bundle kept elsewhere behind a link: the link is followed
// to the folder holding the bundle, which goes; the link, the bundle's neighbours there and
// what a link inside the bundle points at stay.
TEST_F(ControllerTest, ASystemFolderThatIsALinkLeadsToTheBundleWhichGoes) {
  // Each round moves one system folder elsewhere and leaves a link in its place, first the Input
  // Methods folder, then the whole Library, for both programs.
  for (const char* linked : {"Library/Input Methods", "Library"}) {
    for (Variant variant : {Variant::User, Variant::Admin}) {
      SCOPED_TRACE(std::string(linked) + " in " + kepuninstaller::program_name(variant));
      controller_.reset();
      // The root and the moved copy are cleared, so each round starts from a fresh installation.
      fs::remove_all(scratch_.root());
      fs::remove_all(scratch_.path() / "elsewhere");
      scratch_.install_system();
      const fs::path moved = scratch_.path() / "elsewhere" / fs::path(linked).filename();
      fs::create_directories(moved.parent_path());
      fs::rename(scratch_.root() / linked, moved);
      fs::create_directory_symlink(moved, scratch_.root() / linked);
      // real_bundle is the bundle's path with the system-folder link resolved, where it actually
      // sits.
      const fs::path real_bundle = fs::canonical(scratch_.bundle());
      // This neighbour of the bundle in the moved folder must survive the run.
      write_file(real_bundle.parent_path() / "Other.app/Contents/Info.plist", "<plist/>");
      write_file(scratch_.path() / "outside/precious", "keep me");
      // The bundle's Resources becomes a link to a file outside, which must survive.
      fs::create_symlink(scratch_.path() / "outside/precious", real_bundle / "Contents/Resources");
      const pid_t server = scratch_.start_program(real_bundle / "Contents/MacOS/IMKKEP");

      start(variant);
      EXPECT_TRUE(button("yesButton").is_enabled()) << status();
      click("yesButton");
      ASSERT_TRUE(wait_for_run_end());
      EXPECT_EQ(status(), "<REMOVE_DONE>");
      // No removal error may appear in the log for any step.
      for (const std::string& line : log_lines()) EXPECT_EQ(line.find("Error remove file"), std::string::npos) << line;
      EXPECT_FALSE(fs::exists(fs::symlink_status(real_bundle)));
      EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.plugin())));
      // The link standing in for the system folder is kept.
      EXPECT_TRUE(fs::is_symlink(scratch_.root() / linked));
      // Only the neighbour remains where the bundle was.
      EXPECT_EQ(names_in(real_bundle.parent_path()), std::vector<std::string>{"Other.app"});
      EXPECT_TRUE(fs::is_regular_file(scratch_.path() / "outside/precious"));
      const std::optional<int> stopped = scratch_.ended(server);
      ASSERT_TRUE(stopped);
      EXPECT_TRUE(WIFSIGNALED(*stopped) && WTERMSIG(*stopped) == SIGTERM) << *stopped;
    }
  }
}

TEST_F(ControllerTest, TheAdministratorProgramWithoutRootQuitsWithoutChangeSayingWhy) {
  scratch_.install_system();
  scratch_.install_user_data();
  const pid_t server = scratch_.start_program(scratch_.bundle() / "Contents/MacOS/IMKKEP");
  Options options;
  // Any uid other than 0 makes the administrator program refuse.
  options.effective_uid = 1000;
  start(Variant::Admin, options);
  click("keep");
  click("yesButton");
  // The refusal happens at the click itself, with no loop run, and quits with kRefusedStatus.
  EXPECT_EQ(quit_status_, kepuninstaller::kRefusedStatus);
  EXPECT_FALSE(controller_->is_working());
  EXPECT_EQ(status(), "<NEEDS_ADMIN>");
  EXPECT_FALSE(view<platform::ui::TextField>("status").is_hidden());
  EXPECT_TRUE(logged("Uninstalling for all users needs administrator rights, and this program runs as "
                     "user 1000; nothing was changed."));
  EXPECT_TRUE(fs::exists(scratch_.bundle() / "Contents/MacOS/IMKKEP"));
  EXPECT_TRUE(fs::exists(scratch_.plugin()));
  EXPECT_TRUE(fs::exists(scratch_.data_folder() / "udb.lib"));
  EXPECT_TRUE(workspace_requests().empty());
  // The server is left running, since nothing was changed.
  EXPECT_FALSE(scratch_.ended(server, std::chrono::milliseconds(0)));
}

TEST_F(ControllerTest, AFailedBundleRemovalEndsTheUserRunBeforeTheUserData) {
  struct Case {
    const char* name;
    std::error_code failure;
    std::string expected_status;
  };
  const std::vector<Case> cases = {
      {"with a reason", std::make_error_code(std::errc::permission_denied),
       "<REMOVE_IMKKEP_FAILED:" + (scratch_.bundle()).string() + ": Permission denied>"},
      {"without one", {}, "<REMOVE_IMKKEP_FAILED:<UNKNOWN_ERROR>>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.reset();
    scratch_.install_system();
    scratch_.install_user_data();
    Options options;
    // Only the bundle's removal fails; every other target is removed as usual.
    options.remove = bundle_fails(scratch_, c.failure);
    start(Variant::User, options);
    click("keep");
    click("yesButton");
    ASSERT_TRUE(wait_for_run_end());
    EXPECT_EQ(status(), c.expected_status);
    EXPECT_FALSE(progress().is_animating());
    EXPECT_EQ(button("noButton").title(), "<QUIT_TITLE>");
    EXPECT_TRUE(button("noButton").is_enabled());
    // The run stops before its last step, so the bar stays below the full value of 4.
    EXPECT_LT(progress().double_value(), 4);
    // The plug-in still goes; the user's data stays.
    EXPECT_FALSE(fs::exists(scratch_.plugin()));
    EXPECT_TRUE(fs::exists(scratch_.data_folder() / "udb.lib"));
    EXPECT_TRUE(fs::exists(scratch_.preferences() / Scratch::kPreferencesProgramSettings));
  }
}

TEST_F(ControllerTest, TheAdministratorRunLogsAFailedBundleRemovalAndGoesOn) {
  scratch_.install_system();
  scratch_.install_user_data();
  Options options;
  // The same bundle failure as in the user run, but this program only logs it.
  options.remove = bundle_fails(scratch_, std::make_error_code(std::errc::permission_denied));
  start(Variant::Admin, options);
  click("keep");
  click("yesButton");
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(status(), "<REMOVE_DONE>");
  // The log gives the error code's value (13 for permission denied here) and its message.
  EXPECT_TRUE(logged("Error remove file: 13 (" + scratch_.bundle().string() + ": Permission denied)"));
  EXPECT_FALSE(fs::exists(scratch_.plugin()));
  // With keep off, the data is still removed after the failed bundle.
  EXPECT_FALSE(fs::exists(scratch_.data_folder()));
}

TEST_F(ControllerTest, TheDataStaysWhileTheServerDoesNotEnd) {
  scratch_.install_system();
  scratch_.install_user_data();
  // This server does not end when the run stops it, as the last check below shows.
  const pid_t server = scratch_.start_program(scratch_.bundle() / "Contents/MacOS/IMKKEP", true);
  Options options;
  // exit_wait bounds how long the run waits for the server before it keeps the data.
  options.exit_wait = kepuninstaller::Seconds(0.3);
  start(Variant::User, options);
  click("keep");
  click("yesButton");
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(status(), "<USER_DATA_KEPT_RUNNING:IMKKEP>");
  EXPECT_TRUE(logged("IMKKEP (pid " + std::to_string(server) + ") did not end; the user's data was kept."));
  // The bundle is still removed even though the server is still running.
  EXPECT_FALSE(fs::exists(scratch_.bundle()));
  EXPECT_TRUE(fs::exists(scratch_.data_folder() / "udb.lib"));
  EXPECT_TRUE(fs::exists(scratch_.preferences() / Scratch::kPreferencesProgramSettings));
  EXPECT_FALSE(scratch_.ended(server, std::chrono::milliseconds(0)));
}

TEST_F(ControllerTest, AnUnknownHomeLeavesTheDataAlone) {
  scratch_.install_system();
  scratch_.install_user_data();
  Options options;
  // The controller is given no home, so the run has no path for the user's data.
  options.home_known = false;
  start(Variant::User, options);
  click("keep");
  click("yesButton");
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(status(), "<USER_DATA_KEPT_NO_HOME>");
  EXPECT_FALSE(fs::exists(scratch_.bundle()));
  EXPECT_TRUE(fs::exists(scratch_.data_folder() / "udb.lib"));
}

TEST_F(ControllerTest, AHomeLibraryThatIsALinkKeepsWhatIsBehindItAndTheRestGoes) {
  scratch_.install_system();
  // The user's Library lives elsewhere, reached through a link the uninstaller must not follow.
  const fs::path elsewhere = scratch_.path() / "elsewhere/Library";
  write_file(elsewhere / "KEP/udb.lib", "learned words");
  for (const std::string& file : scratch_.preference_files()) write_file(elsewhere / "Preferences" / file, "<plist/>");
  // The home's Library is a directory link to a folder elsewhere.
  fs::create_directory_symlink(elsewhere, scratch_.home() / "Library");
  start(Variant::User);
  click("keep");
  click("yesButton");
  ASSERT_TRUE(wait_for_run_end());
  const fs::path link = scratch_.home() / "Library";
  // The status names the link, and the log adds which folder was kept.
  EXPECT_EQ(status(), "<USER_DATA_KEPT_LINK:" + link.string() + ">");
  EXPECT_TRUE(logged(link.string() + " is a link, which is not followed; " + (link / "KEP").string() + " was kept."));
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.bundle())));
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.plugin())));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(elsewhere / "KEP/udb.lib"));
  for (const std::string& file : scratch_.preference_files()) {
    EXPECT_TRUE(fs::exists(elsewhere / "Preferences" / file)) << file;
  }
  // Keeping the data behind the link still counts as a completed run.
  EXPECT_EQ(progress().double_value(), 4);
  EXPECT_TRUE(button("noButton").is_enabled());
}

TEST_F(ControllerTest, PowerOffDuringARunStopsItAtTheNextStepAndQuits) {
  scratch_.install_system();
  scratch_.install_user_data();
  Options options;
  // Long enough that the run is surely in its first pause when the power goes.
  options.step_wait = kepuninstaller::Seconds(600);
  start(Variant::User, options);
  click("yesButton");
  ASSERT_TRUE(eventually([this] {
    loop_.run_for(std::chrono::milliseconds(10));
    return progress().double_value() == 1;
  }));
  // power_off does not quit at once while a run is in progress.
  controller_->power_off();
  EXPECT_FALSE(quit_status_);
  ASSERT_TRUE(wait_for_run_end());
  // The run quits with status 0 at its next step, leaving the status text of the step it stopped
  // at.
  EXPECT_EQ(quit_status_, 0);
  EXPECT_EQ(status(), "<SWITCH_SOURCE>");
  // Nothing was removed, because the run stopped before the removal steps.
  EXPECT_TRUE(fs::exists(scratch_.bundle()));
  EXPECT_TRUE(fs::exists(scratch_.data_folder()));
}

TEST_F(ControllerTest, PowerOffWhileIdleQuitsAtOnce) {
  scratch_.install_system();
  start(Variant::Admin);
  // With no run in progress, power_off quits with status 0 before returning.
  controller_->power_off();
  EXPECT_EQ(quit_status_, 0);
}

}  // namespace
