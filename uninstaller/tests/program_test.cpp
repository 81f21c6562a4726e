// The staged programs in processes of their own, copied into a scratch root beside the input
// method they remove and driven through kep-ui. Run as root, the refusals are checked as the
// unprivileged user "nobody" (through setpriv); run as another user, as that user.
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/gfx/image.h"
#include "platform/plist.h"
#include "uninstaller/uninstaller_controller.h"
#include "uninstaller/uninstaller_settings.h"
#include "uninstaller_test_support.h"

namespace {

using namespace uninstaller_test;

constexpr uid_t kNobody = 65534;
constexpr const char* kDone = "The input method has been uninstalled.";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// A part of the window in its own coordinates, from the bottom-left corner.
struct Area {
  int x, y, width, height;
};
// Where the window puts its status line, its check box and its two buttons.
constexpr Area kStatusArea{20, 124, 420, 48};
constexpr Area kKeepArea{20, 64, 420, 22};
constexpr Area kButtonsArea{208, 20, 232, 30};

class ProgramTest : public ::testing::Test {
 protected:
  ~ProgramTest() override {
    if (pid_) {
      std::error_code ignored;
      platform::process::send_signal(*pid_, SIGKILL, ignored);
      platform::process::wait_for_exit(*pid_, 20s);
    }
  }

  // Copies the staged program into the scratch root with short waits; its path.
  fs::path stage(const std::string& name, const fs::path& staged) {
    const fs::path app = scratch_.root() / "Applications" / (name + ".app");
    fs::create_directories(app);
    fs::copy(staged, app, fs::copy_options::recursive);
    std::error_code error;
    auto info = platform::plist::read_file(app / "Contents/Info.plist", error);
    EXPECT_TRUE(info && info->is_dictionary()) << error.message();
    platform::plist::Dictionary values = *info->as_dictionary();
    values.set(kepuninstaller::kStepWaitKey, 0.01);
    values.set(kepuninstaller::kExitWaitKey, 30.0);
    EXPECT_TRUE(platform::plist::save_atomic(app / "Contents/Info.plist", values, error)) << error.message();
    program_ = name;
    return app / "Contents/MacOS" / name;
  }

  // The command as it is, or, with `as_nobody`, through setpriv as the user "nobody".
  static std::pair<fs::path, std::vector<std::string>> command(const fs::path& program,
                                                               std::vector<std::string> arguments,
                                                               bool as_nobody) {
    if (!as_nobody) return {program, std::move(arguments)};
    std::vector<std::string> wrapped{"--reuid=" + std::to_string(kNobody),
                                     "--regid=" + std::to_string(kNobody), "--clear-groups", "--",
                                     program.string()};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    return {kSetpriv, wrapped};
  }

  void launch(const fs::path& program, bool as_nobody = false) {
    as_nobody_ = as_nobody;
    auto [path, arguments] = command(program, {}, as_nobody);
    std::error_code error;
    pid_ = platform::process::launch(path, arguments, error);
    ASSERT_TRUE(pid_) << error.message();
    ASSERT_TRUE(eventually([&] { return fs::exists(state_file()); })) << "the window never showed";
  }

  // One control command through kep-ui; the program may still be starting to serve its port.
  void ui(std::vector<std::string> words) {
    words.insert(words.begin(), program_);
    auto [path, arguments] = command(KEP_UI_PROGRAM, words, as_nobody_);
    // Named captures: clang before 16 cannot capture structured bindings implicitly.
    const bool sent = eventually([&, &path = path, &arguments = arguments] {
      std::error_code error;
      const std::optional<pid_t> tool = platform::process::launch(path, arguments, error);
      if (!tool) return false;
      const std::optional<int> status = platform::process::wait_for_exit(*tool, 30s);
      return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    });
    ASSERT_TRUE(sent) << "kep-ui " << words[1];
  }

  fs::path state_file() const {
    return scratch_.render() / "windows" / program_ / "Uninstaller.state";
  }
  std::string state() const {
    std::error_code error;
    auto value = platform::plist::read_file(state_file(), error);
    return value ? platform::plist::to_xml(*value) : std::string();
  }

  // The window's last picture, checked to be the window's size.
  std::optional<platform::gfx::Surface> picture() const {
    std::error_code error;
    const std::optional<std::string> bytes = platform::files::read_file(
        scratch_.render() / "windows" / program_ / "Uninstaller.png", error);
    EXPECT_TRUE(bytes) << error.message();
    if (!bytes) return std::nullopt;
    std::string why;
    std::optional<platform::gfx::Surface> decoded = platform::gfx::decode_image(*bytes, &why);
    EXPECT_TRUE(decoded) << why;
    if (decoded) {
      EXPECT_EQ(decoded->width(), 460);
      EXPECT_EQ(decoded->height(), 190);
    }
    return decoded;
  }

  // The dark (text or mark) pixels of `area` in `shown`.
  static int ink(const platform::gfx::Surface& shown, const Area& area) {
    int count = 0;
    for (int y = shown.height() - area.y - area.height; y < shown.height() - area.y; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) {
        const platform::gfx::Pixel pixel = shown.pixel(x, y);
        if (pixel.alpha > 128 && pixel.red + pixel.green + pixel.blue < 3 * 100) ++count;
      }
    }
    return count;
  }

  std::optional<int> exit_status() {
    const std::optional<int> status = platform::process::wait_for_exit(*pid_, 30s);
    if (status) pid_.reset();
    return status;
  }

  // As root, the scratch folders the program writes become nobody's; the root stays root's.
  void hand_scratch_to_nobody() {
    fs::permissions(scratch_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const fs::path& folder : {scratch_.runtime(), scratch_.render(), scratch_.home()}) {
      ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0) << folder;
    }
  }

  Scratch scratch_;
  std::string program_;
  bool as_nobody_ = false;
  std::optional<pid_t> pid_;
};

TEST_F(ProgramTest, TheUserProgramRemovesTheBundlesAndTheDataAndStopsOnlyThisSystemsServer) {
  scratch_.install_system();
  scratch_.install_user_data();
  const pid_t server = scratch_.start_program(scratch_.bundle() / "Contents/MacOS/IMKKEP");
  const pid_t outsider = scratch_.start_program(scratch_.path() / "elsewhere/IMKKEP");
  launch(stage("KEPUninstallerUser", KEP_USER_UNINSTALLER_BUNDLE));
  // The ready window draws its check box and buttons, and no status line yet.
  const std::optional<platform::gfx::Surface> ready = picture();
  ASSERT_TRUE(ready);
  EXPECT_EQ(ink(*ready, kStatusArea), 0);
  EXPECT_GT(ink(*ready, kKeepArea), 100);
  EXPECT_GT(ink(*ready, kButtonsArea), 100);
  const std::string ready_state = state();
  for (const char* title : {"Keep my dictionaries and settings", "Uninstall", "Cancel"}) {
    EXPECT_NE(ready_state.find(std::string("<string>") + title + "</string>"), std::string::npos) << title;
  }

  ui({"click", "Uninstaller", "keep"});
  ui({"click", "Uninstaller", "yesButton"});
  ASSERT_TRUE(eventually([&] { return state().find(kDone) != std::string::npos; })) << state();
  // The picture is written before the state, so it shows the finished run's status line.
  const std::optional<platform::gfx::Surface> done = picture();
  ASSERT_TRUE(done);
  EXPECT_GT(ink(*done, kStatusArea), 100);

  EXPECT_FALSE(fs::exists(scratch_.bundle()));
  EXPECT_FALSE(fs::exists(scratch_.plugin()));
  EXPECT_FALSE(fs::exists(scratch_.data_folder()));
  EXPECT_EQ(names_in(scratch_.preferences()), std::vector<std::string>{Scratch::kForeignPreferences});
  const std::optional<int> stopped = scratch_.ended(server);
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(WIFSIGNALED(*stopped) && WTERMSIG(*stopped) == SIGTERM) << *stopped;
  EXPECT_FALSE(scratch_.ended(outsider, std::chrono::milliseconds(0)));
  // The program itself is an application of its own, outside what it removed.
  EXPECT_TRUE(fs::exists(scratch_.root() / "Applications/KEPUninstallerUser.app/Contents/MacOS/KEPUninstallerUser"));

  ui({"click", "Uninstaller", "noButton"});
  const std::optional<int> status = exit_status();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

TEST_F(ProgramTest, WithoutTheInputMethodTheProgramOffersOnlyQuit) {
  launch(stage("KEPUninstallerAdmin", KEP_ADMIN_UNINSTALLER_BUNDLE));
  const std::string shown = state();
  EXPECT_NE(shown.find("The input method is not installed."), std::string::npos) << shown;
  ui({"click", "Uninstaller", "noButton"});
  const std::optional<int> status = exit_status();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

struct RefusalCase {
  const char* name;
  const char* program;
  const char* staged;
  // What the status says, up to the first detail.
  const char* says;
};

class RefusalTest : public ProgramTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, WithoutTheRightsTheProgramQuitsWithoutChangeSayingWhy) {
  const RefusalCase& c = GetParam();
  scratch_.install_system();
  scratch_.install_user_data();
  const pid_t server = scratch_.start_program(scratch_.bundle() / "Contents/MacOS/IMKKEP");
  const fs::path program = stage(c.program, c.staged);
  const bool as_root = ::geteuid() == 0;
  if (as_root && ::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no " << kSetpriv << " to drop root with";
  if (as_root) {
    hand_scratch_to_nobody();
  } else {
    // The user's own root, closed to writing, as a system folder is.
    fs::permissions(scratch_.root() / "Library/Input Methods", fs::perms::owner_read | fs::perms::owner_exec);
  }
  launch(program, as_root);
  ui({"click", "Uninstaller", "keep"});
  ui({"click", "Uninstaller", "yesButton"});
  const std::optional<int> status = exit_status();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == kepuninstaller::kRefusedStatus) << *status;
  const std::string shown = state();
  EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
  EXPECT_NE(shown.find("Nothing was changed."), std::string::npos) << shown;
  if (!as_root) fs::permissions(scratch_.root() / "Library/Input Methods", fs::perms::owner_all);

  EXPECT_TRUE(fs::exists(scratch_.bundle() / "Contents/MacOS/IMKKEP"));
  EXPECT_TRUE(fs::exists(scratch_.plugin() / "Contents/MacOS/KepSkinPreviewer"));
  EXPECT_TRUE(fs::exists(scratch_.data_folder() / "udb.lib"));
  EXPECT_EQ(names_in(scratch_.preferences()).size(), scratch_.preference_files().size() + 1);
  EXPECT_FALSE(fs::exists(scratch_.runtime() / "workspace.log"));
  EXPECT_FALSE(scratch_.ended(server, std::chrono::milliseconds(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(RefusalCase{"AdminWithoutRoot", "KEPUninstallerAdmin", KEP_ADMIN_UNINSTALLER_BUNDLE,
                                  "needs administrator rights"},
                      RefusalCase{"UserWithoutWriteAccess", "KEPUninstallerUser", KEP_USER_UNINSTALLER_BUNDLE,
                                  "You may not remove "}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
