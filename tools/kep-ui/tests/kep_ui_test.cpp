/*
 * Runs the kep-ui binary as a child process against control servers set up in the test, and checks
 * its exit status and standard output for each command. Most tests create a ControlServer for
 * "TestProgram" in a private runtime folder and run its RunLoop on a thread. They drive kep-ui one
 * run at a time through expect_runs, then stop the loop and inspect what the window, views or
 * panels received. KepUiRun sends standard output to a file in its own temporary folder and
 * standard error to /dev/null, so only replies are compared. The last two runtime tests use its
 * connected() check so that they act only once kep-ui holds a socket.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/tests/runtime_test_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/colour_panel.h"
#include "platform/ui/colour_well.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/font_panel.h"
#include "platform/ui/control_server.h"
#include "platform/ui/controls.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/tests/window_test_support.h"

// Passed to posix_spawn so the child inherits this process's environment as the test has set it.
extern char** environ;

namespace {

using platform::testing_support::PrivateRuntimeDir;
using platform::testing_support::TempDir;
using platform::ui::test_support::RecordingWindow;
using platform::ui::test_support::RenderDir;

// status stays -1 unless the child exited normally.
struct ToolRun {
  int status = -1;
  std::string out;
};

// kep-ui started with `arguments` in the working folder `cwd` (this one when empty), its
// standard output in a file; finish() waits for it to end.
class KepUiRun {
 public:
  // argv[0] is the program path, followed by the arguments in order.
  explicit KepUiRun(const std::vector<std::string>& arguments,
                    const std::filesystem::path& cwd = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The chdir happens in the child before exec, so relative paths kep-ui makes absolute resolve
    // against cwd.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // File descriptor 1 is opened in the child onto output_, truncated, so each run's file holds
    // only its own output.
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Error messages are thrown away; cases expect "" on stdout even when kep-ui prints to stderr.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = KEP_UI_PROGRAM;
    // The arguments are copied because argv needs non-const char pointers into strings that live
    // until the spawn.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // A failed spawn leaves pid_ at 0, so finish returns status -1 and empty output.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~KepUiRun() {
    // Waits for the child so it is reaped, and so the output folder is not removed while the child
    // may still write into it.
    if (pid_ > 0) finish();
  }
  KepUiRun(const KepUiRun&) = delete;
  KepUiRun& operator=(const KepUiRun&) = delete;

  pid_t pid() const { return pid_; }

  // Whether kep-ui holds a socket: it has connected to the program's port.
  bool connected() const {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
      // A failed read_symlink gives an empty path, which is not counted as a socket.
      if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:")) {
        return true;
      }
    }
    return false;
  }

  ToolRun finish() {
    ToolRun run;
    if (pid_ <= 0) return run;
    int status = 0;
    // A child killed by a signal leaves status at -1.
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    pid_ = 0;
    // The file is read only after the child has ended, so it holds all of its output.
    std::ifstream in(output_);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
  }

 private:
  // folder_ is declared before output_ because output_ is built from folder_.path(); swapping them
  // would read a TempDir not yet constructed.
  TempDir folder_;
  std::filesystem::path output_ = folder_.path() / "out";
  pid_t pid_ = 0;
};

ToolRun run_kep_ui(const std::vector<std::string>& arguments,
                   const std::filesystem::path& cwd = {}) {
  return KepUiRun(arguments, cwd).finish();
}

// Waits until kep-ui has connected (or ended).
void wait_until_connected(const KepUiRun& run) {
  // Polls every 10 ms; kill with signal 0 only checks that the pid still exists.
  while (!run.connected() && ::kill(run.pid(), 0) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct Case {
  std::vector<std::string> arguments;
  int status;
  std::string out;
};

// Runs kep-ui once per case and checks its exit status and output.
void expect_runs(const std::vector<Case>& cases, const std::filesystem::path& cwd = {}) {
  // Cases run one after another in the given order, each in a new process; later cases rely on the
  // effects of earlier ones.
  for (const Case& c : cases) {
    ToolRun run = run_kep_ui(c.arguments, cwd);
    std::string shown;
    // Brackets around each word make empty and space-only arguments visible in a failure message.
    for (const auto& word : c.arguments) shown += "[" + word + "]";
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_EQ(run.out, c.out) << shown;
  }
}

// The program "TestProgram" with the window "candidate", serving its control port from `loop`
// (run by the test), in a private runtime folder.
struct CandidateProgram {
  // Members are built in order, so loop and window exist before server is created from the loop.
  PrivateRuntimeDir runtime;
  RenderDir render;
  platform::RunLoop loop;
  RecordingWindow window{"candidate", platform::ui::Rect{0, 0, 50, 20}};
  std::error_code error;
  std::unique_ptr<platform::ui::ControlServer> server =
      platform::ui::ControlServer::create("TestProgram", loop, error);
  // Returns false when create failed, since server is then null; it must be called before the loop
  // thread starts.
  bool serves() { return server && server->windows().add(window); }
};

TEST(KepUiTest, RepliesAreShownAndErrorsGiveExitOne) {
  CandidateProgram program;
  ASSERT_TRUE(program.serves()) << program.error.message();
  platform::RunLoop& loop = program.loop;
  std::thread serving([&] { loop.run(); });

  // "NobodyServes" exits 1 and "bad/name" exits 2, both with empty stdout because their messages
  // go to stderr; missing words also give 2.
  const std::vector<Case> cases = {
      {{"TestProgram", "down", "candidate", "10", "5"}, 0, "ok\n"},
      {{"TestProgram", "up", "candidate", "10", "5", "shift+option"}, 0, "ok\n"},
      {{"TestProgram", "up", "candidate", "10", "5", "hyper"}, 1,
       "error: unknown modifier keys \"hyper\"\n"},
      {{"TestProgram", "key", "candidate", " "}, 0, "ok\n"},
      {{"TestProgram", "key", "candidate", "n"}, 1, "error: \"candidate\" did not take the keys\n"},
      {{"TestProgram", "down", "nowhere", "1", "1"}, 1, "error: no window \"nowhere\"\n"},
      {{"TestProgram", "down", "candidate"}, 1, "error: expected window coordinates X Y\n"},
      {{"NobodyServes", "down", "candidate", "1", "1"}, 1, ""},
      {{"bad/name", "down", "candidate", "1", "1"}, 2, ""},
      {{"TestProgram"}, 2, ""},
      {{}, 2, ""},
  };
  expect_runs(cases);
  loop.stop();
  serving.join();
  // Only commands that reached the window are logged: the "hyper" run is refused before it and
  // "nowhere" names no window. The "key n" run is logged even though the window refused the keys,
  // and shift+option arrives as 0x20000 + 0x80000 = 0xa0000.
  EXPECT_EQ(program.window.log, (std::vector<std::string>{"down 10,5 x1", "up 10,5 x1 flags=0xa0000",
                                                  "key [ ]", "key [n]"}));
}

TEST(KepUiTest, ClickCloseShowAndAnswerRoundTrip) {
  PrivateRuntimeDir runtime;
  RenderDir render;
  platform::RunLoop loop;
  std::error_code error;
  auto server = platform::ui::ControlServer::create("TestProgram", loop, error);
  ASSERT_TRUE(server) << error.message();
  platform::ui::Window prefs("TestProgram", "Prefs", platform::ui::Rect{0, 0, 200, 100},
                             platform::ui::kTitledWindowMask | platform::ui::kClosableWindowMask);
  int restores = 0;
  auto root = std::make_unique<platform::ui::View>();
  auto& restore = root->add_subview(
      std::make_unique<platform::ui::Button>(platform::ui::Rect{10, 10, 80, 24}, "Restore"));
  restore.set_identifier("restore");
  restore.set_action([&](platform::ui::Button&) { ++restores; });
  prefs.set_content_view(std::move(root));
  ASSERT_TRUE(server->windows().add(prefs));
  // The alert begins on the loop's thread, as a program's would.
  platform::ui::Alert alert(server->windows(), loop, "TestProgram");
  alert.set_message_text("Restore?");
  alert.add_button("BUTTON_YES", "Yes");
  alert.add_button("BUTTON_NO", "No");
  std::vector<int> ended;
  std::thread serving([&] { loop.run(); });
  bool begun = false;
  // begin runs on the loop's thread through perform_and_wait, while the loop is already running.
  EXPECT_TRUE(loop.perform_and_wait(
      [&] { begun = alert.begin([&](int code) { ended.push_back(code); }); }));
  EXPECT_TRUE(begun);

  // The unknown BUTTON_MAYBE answer leaves the alert open, so BUTTON_NO, the second button added,
  // ends it later.
  const std::vector<Case> cases = {
      {{"TestProgram", "show", "Prefs"}, 0, "ok\n"},
      {{"TestProgram", "click", "Prefs", "restore"}, 0, "ok\n"},
      {{"TestProgram", "click", "Prefs", "missing"}, 1, "error: no view \"missing\" in \"Prefs\"\n"},
      {{"TestProgram", "answer", "alert", "BUTTON_MAYBE"}, 1,
       "error: the alert has no button \"BUTTON_MAYBE\"\n"},
      {{"TestProgram", "answer", "colour", "1", "0", "0"}, 1,
       "error: no colour panel is open\n"},
      {{"TestProgram", "answer", "sound", "1"}, 1, "error: unknown answer kind \"sound\"\n"},
      {{"TestProgram", "answer", "alert", "BUTTON_NO"}, 0, "ok\n"},
      {{"TestProgram", "close", "Prefs"}, 0, "ok\n"},
  };
  expect_runs(cases);
  loop.stop();
  serving.join();
  EXPECT_EQ(restores, 1);
  // BUTTON_NO was added second, so the end code is the first-button return plus 1.
  EXPECT_EQ(ended, std::vector<int>{platform::ui::kAlertFirstButtonReturn + 1});
  EXPECT_TRUE(prefs.is_closed());
  EXPECT_FALSE(alert.is_visible());
}

TEST(KepUiTest, KeysAndModifierFlagsReachTheFirstResponder) {
  PrivateRuntimeDir runtime;
  RenderDir render;
  platform::RunLoop loop;
  std::error_code error;
  auto server = platform::ui::ControlServer::create("TestProgram", loop, error);
  ASSERT_TRUE(server) << error.message();
  platform::ui::Window prefs("TestProgram", "Prefs", platform::ui::Rect{0, 0, 200, 100});
  auto root = std::make_unique<platform::ui::View>();
  auto& name = root->add_subview(
      std::make_unique<platform::ui::TextField>(platform::ui::Rect{10, 60, 150, 24}, "old"));
  name.set_identifier("name");
  name.set_editable(true);
  std::vector<std::string> ended;
  name.set_end_editing_handler(
      [&](platform::ui::TextField&, const std::string& text, platform::ui::TextMovement) {
        ended.push_back(text);
      });
  prefs.set_content_view(std::move(root));
  ASSERT_TRUE(server->windows().add(prefs));
  std::thread serving([&] { loop.run(); });

  // The first keycode fails because nothing is first responder until "name" is clicked. Command-A
  // then selects "old", 新词 replaces it, Backspace removes 词, Shift with code 0 adds "A", and code
  // 0 with "é" adds é. Return ends the editing with "新Aé". The "flags" command is refused by the
  // text field.
  const std::vector<Case> cases = {
      {{"TestProgram", "keycode", "Prefs", "0", "0"}, 1, "error: \"Prefs\" did not take the key\n"},
      {{"TestProgram", "click", "Prefs", "name"}, 0, "ok\n"},
      {{"TestProgram", "keycode", "Prefs", "0", "command"}, 0, "ok\n"},  // select all
      {{"TestProgram", "key", "Prefs", "新词"}, 0, "ok\n"},
      {{"TestProgram", "keycode", "Prefs", "51", "0"}, 0, "ok\n"},       // Backspace
      {{"TestProgram", "keycode", "Prefs", "0", "0x20000"}, 0, "ok\n"},  // "A"
      {{"TestProgram", "keycode", "Prefs", "0", "0", "é"}, 0, "ok\n"},
      {{"TestProgram", "keycode", "Prefs", "36", "0"}, 0, "ok\n"},       // Return
      {{"TestProgram", "keycode", "Prefs", "200", "0"}, 1,
       "error: key code must be a number from 0 to 127\n"},
      {{"TestProgram", "keycode", "Prefs", "36", "0x100000000"}, 1,
       "error: bad modifier flags \"0x100000000\"\n"},
      {{"TestProgram", "flags", "Prefs", "shift"}, 1,
       "error: \"Prefs\" did not take the modifier flags\n"},
      {{"TestProgram", "flags", "Prefs", "x"}, 1, "error: bad modifier flags \"x\"\n"},
  };
  expect_runs(cases);
  std::string text;
  // The field's text is read on the loop's thread, before the loop stops.
  EXPECT_TRUE(loop.perform_and_wait([&] { text = name.text(); }));
  loop.stop();
  serving.join();
  EXPECT_EQ(text, "新Aé");
  EXPECT_EQ(ended, std::vector<std::string>{"新Aé"});
}

TEST(KepUiTest, AnOpenPanelTakesPathsFromTheToolsWorkingFolder) {
  PrivateRuntimeDir runtime;
  RenderDir render;
  TempDir files;
  // canonical makes the expected paths match what kep-ui builds from its working folder, even when
  // the temporary path holds a symlink.
  const std::filesystem::path dir = std::filesystem::canonical(files.path());
  std::ofstream(dir / "My Words.scel") << "x";
  platform::RunLoop loop;
  std::error_code error;
  auto server = platform::ui::ControlServer::create("TestProgram", loop, error);
  ASSERT_TRUE(server) << error.message();
  platform::ui::OpenPanel panel(server->windows(), loop, "TestProgram");
  panel.set_allowed_file_types({"scel"});
  std::vector<int> ended;
  std::thread serving([&] { loop.run(); });
  bool begun = false;
  // The panel starts elsewhere: the tool, not the panel, makes the paths absolute.
  EXPECT_TRUE(loop.perform_and_wait([&] {
    // The panel looks in "/", so a bare file name only finds the file because kep-ui made it
    // absolute first.
    panel.set_directory("/");
    begun = panel.begin([&](int code) { ended.push_back(code); });
  }));
  EXPECT_TRUE(begun);

  // The two-path answer is refused because the panel takes one item. The single path ends the
  // panel with OK, "cancel" is queued for a later panel, and an answer with no value is refused.
  const std::vector<Case> cases = {
      {{"TestProgram", "answer", "open-panel", "missing.scel"}, 1,
       "error: no such file or folder: " + (dir / "missing.scel").string() + "\n"},
      {{"TestProgram", "answer", "open-panel", "My Words.scel", "My Words.scel"}, 1,
       "error: the panel takes one item, not 2\n"},
      {{"TestProgram", "answer", "open-panel", "My Words.scel"}, 0, "ok\n"},
      // No panel runs now: the answer waits for the next one.
      {{"TestProgram", "answer", "open-panel", "cancel"}, 0, "ok\n"},
      {{"TestProgram", "answer", "open-panel"}, 1,
       "error: an open panel is answered by paths or \"cancel\"\n"},
  };
  expect_runs(cases, dir);
  std::vector<std::string> chosen;
  std::size_t queued = 0;
  EXPECT_TRUE(loop.perform_and_wait([&] {
    chosen = panel.filenames();
    // The queue is read on the loop's thread; only the "cancel" answer is left waiting.
    queued = server->windows().answers().queued(platform::ui::kOpenPanelAnswer);
  }));
  loop.stop();
  serving.join();
  EXPECT_EQ(ended, std::vector<int>{platform::ui::kPanelOKReturn});
  EXPECT_EQ(chosen, std::vector<std::string>{(dir / "My Words.scel").string()});
  EXPECT_EQ(queued, 1u);
}

// Takes dropped files, keeping their paths.
class DropArea : public platform::ui::View, public platform::ui::FileDropTarget {
 public:
  using View::View;
  std::vector<std::string> dropped;
  std::string perform_file_drop(const Paths& paths, platform::ui::Point) override {
    dropped.insert(dropped.end(), paths.begin(), paths.end());
    return {};
  }
};

TEST(KepUiTest, ColoursFontsAndDroppedFilesReachTheProgram) {
  PrivateRuntimeDir runtime;
  RenderDir render;
  TempDir files;
  const std::filesystem::path dir = std::filesystem::canonical(files.path());
  platform::RunLoop loop;
  std::error_code error;
  auto server = platform::ui::ControlServer::create("TestProgram", loop, error);
  ASSERT_TRUE(server) << error.message();
  // "Prefs" 200x100: a colour well at (10,10) 40x24, files dropped on (100,10) 80x80.
  platform::ui::Window prefs("TestProgram", "Prefs", platform::ui::Rect{0, 0, 200, 100});
  auto root = std::make_unique<platform::ui::View>();
  auto& well = root->add_subview(
      std::make_unique<platform::ui::ColourWell>(platform::ui::Rect{10, 10, 40, 24}));
  auto& area = root->add_subview(std::make_unique<DropArea>(platform::ui::Rect{100, 10, 80, 80}));
  prefs.set_content_view(std::move(root));
  ASSERT_TRUE(server->windows().add(prefs));
  std::vector<std::string> fonts;
  platform::ui::FontPanel::Target font_target;
  std::thread serving([&] { loop.run(); });
  EXPECT_TRUE(loop.perform_and_wait([&] {
    // The well is activated so that the colour answer has a target.
    EXPECT_TRUE(well.activate());
    auto& panel = platform::ui::FontPanel::shared(server->windows(), "TestProgram");
    // The returned Target is kept in font_target, which outlives the lambda and lasts until the
    // test ends.
    font_target = panel.set_target([&](platform::ui::FontPanel&, const std::string& family, double size) {
      fonts.push_back(family + " " + std::to_string(static_cast<int>(size)));
    });
    panel.open_showing("Hei", 12);
  }));

  // The point 120,50 lies inside the drop area, which spans x 100..180 and y 10..90. The point
  // 20,80 is above the colour well, which spans y 10..34, so no view there takes files. In a drop,
  // "cancel" is an ordinary path and is made absolute.
  const std::vector<Case> cases = {
      {{"TestProgram", "answer", "colour", "300", "0", "0"}, 1,
       "error: a colour is answered by three whole numbers from 0 to 255\n"},
      {{"TestProgram", "answer", "colour", "255", "128", "0"}, 0, "ok\n"},
      {{"TestProgram", "answer", "font", "No Such Family", "14"}, 1,
       "error: no installed font family \"No Such Family\"\n"},
      {{"TestProgram", "answer", "font", "DejaVu Sans", "72"}, 0, "ok\n"},
      {{"TestProgram", "drop", "Prefs", "120", "50", "My Skin.ssf", "/tmp/b.ssf", "cancel"}, 0,
       "ok\n"},
      {{"TestProgram", "drop", "Prefs", "20", "80", "a.ssf"}, 1,
       "error: no view at 20,80 of \"Prefs\" takes dropped files\n"},
  };
  expect_runs(cases, dir);
  std::string colour;
  EXPECT_TRUE(loop.perform_and_wait([&] { colour = platform::ui::hex_rgb(well.colour()); }));
  loop.stop();
  serving.join();
  // The answer 255 128 0 comes back as ff8000.
  EXPECT_EQ(colour, "ff8000");
  EXPECT_EQ(fonts, std::vector<std::string>{"DejaVu Sans 72"});
  EXPECT_EQ(area.dropped, (std::vector<std::string>{(dir / "My Skin.ssf").string(), "/tmp/b.ssf",
                                                    (dir / "cancel").string()}));
}

// A program that takes longer than a few seconds to answer (a long build on a loaded machine)
// still has its answer taken: the loop is held for six seconds after kep-ui has connected.
TEST(KepUiTest, ABusyProgramsLateAnswerIsTaken) {
  CandidateProgram program;
  ASSERT_TRUE(program.serves()) << program.error.message();
  platform::RunLoop& loop = program.loop;
  std::promise<void> connected;
  // Queued before the loop runs, this task holds the loop's thread until kep-ui has connected,
  // then for six seconds more.
  loop.perform([&connected] {
    connected.get_future().wait();
    std::this_thread::sleep_for(std::chrono::seconds(6));
  });
  std::thread serving([&] { loop.run(); });

  KepUiRun run({"TestProgram", "down", "candidate", "10", "5"});
  wait_until_connected(run);
  // Released only after connecting, so the six-second delay falls inside kep-ui's wait for the
  // reply.
  connected.set_value();
  const ToolRun done = run.finish();
  loop.stop();
  serving.join();
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, "ok\n");
  EXPECT_EQ(program.window.log, std::vector<std::string>{"down 10,5 x1"});
}

// A program that ends before it answers ends kep-ui's wait with a failure: the program (a
// child process serving the port without ever answering) is killed once kep-ui has connected.
TEST(KepUiTest, AProgramEndingBeforeItAnswersFailsTheCommand) {
  PrivateRuntimeDir runtime;
  RenderDir render;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  // The forked child creates the server, reports through the pipe whether that worked, and then
  // never answers.
  if (program == 0) {
    platform::RunLoop loop;
    std::error_code error;
    auto server = platform::ui::ControlServer::create("TestProgram", loop, error);
    const char serves = server ? 1 : 0;
    (void)!::write(ready[1], &serves, 1);
    while (true) ::pause();  // never answers
  }
  // The program ends with the test, whatever fails first.
  std::unique_ptr<const pid_t, void (*)(const pid_t*)> ends(&program, [](const pid_t* pid) {
    ::kill(*pid, SIGKILL);
    ::waitpid(*pid, nullptr, 0);
  });
  ::close(ready[1]);
  char serves = 0;
  ASSERT_EQ(::read(ready[0], &serves, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(serves, 1);

  KepUiRun run({"TestProgram", "down", "candidate", "10", "5"});
  wait_until_connected(run);
  // The program is killed while kep-ui waits; the closed connection ends the wait with exit 1 and
  // nothing on stdout.
  ends.reset();
  const ToolRun done = run.finish();
  EXPECT_EQ(done.status, 1);
  EXPECT_EQ(done.out, "");
}

}  // namespace

TEST(KepUiTest, ViewsListsTheNamesClickTakesFromTheWindowsState) {
  PrivateRuntimeDir runtime;
  RenderDir render;
  platform::ui::Window prefs("TestProgram", "Prefs", platform::ui::Rect{0, 0, 300, 120},
                             platform::ui::kTitledWindowMask);
  auto toolbar = std::make_unique<platform::ui::Toolbar>("PrefsToolbar");
  toolbar->add_item("General", "General");
  toolbar->add_item("Fuzzy", "Fuzzy")->set_enabled(false);
  prefs.set_toolbar(std::move(toolbar));
  auto root = std::make_unique<platform::ui::View>();
  root->add_subview(std::make_unique<platform::ui::Button>(platform::ui::Rect{10, 10, 80, 24}, "Restore"))
      .set_identifier("restore");
  root->add_subview(std::make_unique<platform::ui::View>());  // unnamed: nothing to click by name
  auto& box = root->add_subview(std::make_unique<platform::ui::View>());
  box.set_identifier("advanced");
  box.set_hidden(true);
  box.add_subview(std::make_unique<platform::ui::Button>(platform::ui::Rect{0, 0, 40, 20}, "Go"))
      .set_identifier("go");
  prefs.set_content_view(std::move(root));
  std::error_code error;
  // display writes the window's state file, which "views" reads; no control server runs in this
  // test.
  ASSERT_TRUE(prefs.display(error)) << error.message();

  // The toolbar and its items come before the views. The unnamed view is left out, and the child
  // of the hidden box is listed as hidden too. "Nowhere" has no state file and gives 1, a missing
  // WINDOW gives 2, and "../Prefs" is refused as a name with 2.
  expect_runs({
      {{"TestProgram", "views", "Prefs"},
       0,
       "PrefsToolbar (toolbar)\nGeneral (toolbaritem)\nFuzzy (toolbaritem, disabled)\n"
       "restore (button)\nadvanced (view, hidden)\ngo (button, hidden)\n"},
      {{"TestProgram", "views", "Nowhere"}, 1, ""},
      {{"TestProgram", "views"}, 2, ""},
      {{"TestProgram", "views", "../Prefs"}, 2, ""},
  });
}
