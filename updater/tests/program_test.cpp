// The staged program in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <vector>
#include <optional>
#include <string>
#include <thread>

#include "platform/plist.h"
#include "platform/process.h"
#include "updater/updater_settings.h"
#include "platform/testing/http_test_server.h"
#include "updater/tests/updater_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using updater_test::eventually;

// The data folder's imkkep.plist turns AutoUpdate off, and the program's defaults point at a local
// address that the updater should not need. The test passes only if KEPUpdater exits by itself
// with status 0 within sixty seconds.
TEST(UpdaterProgramTest, ItEndsOnItsOwnOnceAutomaticUpdatesAreOff) {
  updater_test::Scratch scratch;
  updater_test::write_file(scratch.data_folder() / "imkkep.plist",
                           "<plist version=\"1.0\"><dict><key>AutoUpdate</key><false/></dict></plist>");
  updater_test::write_program_defaults(scratch, "http://127.0.0.1:9/");
  std::error_code error;
  const std::optional<pid_t> pid =
      platform::process::launch(fs::path(KEP_SOFTWARE_UPDATER_BUNDLE) / "Contents/MacOS/KEPUpdater", {}, error);
  ASSERT_TRUE(pid) << error.message();
  // Judging by the assertion's message, an empty result means the process was still running when
  // the sixty seconds ran out.
  const std::optional<int> status = platform::process::wait_for_exit(*pid, 60s);
  ASSERT_TRUE(status) << "the updater still runs";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// The processes of this test's session program: those started with its runtime folder.
std::vector<pid_t> sessions(const updater_test::Scratch& scratch) {
  std::vector<pid_t> found;
  // Only processes started with this scratch's run folder as KEP_RUNTIME_DIR are taken, so session
  // programs of other tests running at the same time are not counted.
  for (pid_t pid : platform::process::find_with_environment("KEP_RUNTIME_DIR", (scratch.path() / "run").string())) {
    std::error_code error;
    // If the /proc link cannot be read, for instance because the process has already ended,
    // read_symlink reports through error and gives an empty path whose filename never matches, so
    // that process is skipped.
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() == kepupdater::kSessionProgramName) {
      found.push_back(pid);
    }
  }
  return found;
}

// The server answers the check with release "1 2 1 B"; its package and note addresses point at a
// local address.
TEST(UpdaterProgramTest, AnOfferIsShownByTheSessionItStartsAndBothEndTogether) {
  updater_test::Scratch scratch;
  kep_httpd::TestHttpServer server("/IMKKEP/U5.php length x|1 2 1 B|http://127.0.0.1:9/p.zip|http://127.0.0.1:9/n.rtf|"
                                   "0123456789abcdef0123456789abcdef\n");
  updater_test::write_program_defaults(scratch, server.url(""));
  std::error_code error;
  const std::optional<pid_t> pid =
      platform::process::launch(fs::path(KEP_SOFTWARE_UPDATER_BUNDLE) / "Contents/MacOS/KEPUpdater", {}, error);
  ASSERT_TRUE(pid) << error.message();
  // No control command is sent: the offer alone writes the window's picture and state.
  const fs::path windows = scratch.path() / "run/render/windows/KEPUpdater";
  EXPECT_TRUE(eventually([&] { return updater_test::window_shown(scratch, "Update"); }))
      << updater_test::read_file(windows / "Update.state");
  EXPECT_TRUE(fs::is_regular_file(windows / "Update.png"));
  // Exactly one session program is expected: the updater starts one session, not one per check.
  EXPECT_EQ(sessions(scratch).size(), 1u);

  std::error_code ignored;
  // Ending the updater with SIGTERM must give exit status 0 and must also end the session it
  // started, which is checked next.
  platform::process::send_signal(*pid, SIGTERM, ignored);
  const std::optional<int> status = platform::process::wait_for_exit(*pid, 60s);
  ASSERT_TRUE(status) << "the updater still runs";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(eventually([&] { return sessions(scratch).empty(); }));
  // Any session still left is killed so that it does not outlive the test.
  for (pid_t left : sessions(scratch)) platform::process::send_signal(left, SIGKILL, ignored);
}

// The offered "1 1 0 A" is treated as no newer release here, so no window is expected.
TEST(UpdaterProgramTest, WithNothingNewerTheSessionEndsAndTheUpdaterWaits) {
  updater_test::Scratch scratch;
  kep_httpd::TestHttpServer server("/IMKKEP/U5.php length x|1 1 0 A|http://127.0.0.1:9/p.zip|http://127.0.0.1:9/n.rtf|"
                                   "0123456789abcdef0123456789abcdef\n");
  const fs::path defaults = scratch.home() / "Library/Preferences/com.corvana.kepupdater.imkkep.plist";
  updater_test::write_program_defaults(scratch, server.url(""));
  std::error_code error;
  const std::optional<pid_t> pid =
      platform::process::launch(fs::path(KEP_SOFTWARE_UPDATER_BUNDLE) / "Contents/MacOS/KEPUpdater", {}, error);
  ASSERT_TRUE(pid) << error.message();
  // The session asked, noted the time and ended; the updater waits on.
  EXPECT_TRUE(eventually([&] { return !server.requests().empty(); }));
  // LastCheckTime appearing in the program's defaults shows that the session recorded the time of
  // its check.
  EXPECT_TRUE(eventually([&] { return updater_test::read_file(defaults).find("LastCheckTime") != std::string::npos; }));
  EXPECT_TRUE(eventually([&] { return sessions(scratch).empty(); }));
  // A zero wait only polls, so an empty result means the updater is still running after its
  // session ended.
  EXPECT_FALSE(platform::process::wait_for_exit(*pid, 0ms)) << "the updater ended";
  std::error_code ignored;
  platform::process::send_signal(*pid, SIGTERM, ignored);
  const std::optional<int> status = platform::process::wait_for_exit(*pid, 60s);
  ASSERT_TRUE(status) << "the updater still runs";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
