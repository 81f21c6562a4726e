// The staged program in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/process.h"
#include "updater/tests/updater_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(UpdaterProgramTest, ItEndsOnItsOwnOnceAutomaticUpdatesAreOff) {
  updater_test::Scratch scratch;
  updater_test::write_file(scratch.data_folder() / "imkkep.plist",
                           "<plist version=\"1.0\"><dict><key>AutoUpdate</key><false/></dict></plist>");
  updater_test::write_file(scratch.home() / "Library/Preferences/com.corvana.kepupdater.imkkep.plist",
                           "<plist version=\"1.0\"><dict><key>KEPUpdaterStartWait</key><real>0</real>"
                           "<key>KEPUpdateURL</key><string>http://127.0.0.1:9/</string></dict></plist>");
  std::error_code error;
  const std::optional<pid_t> pid =
      platform::process::launch(fs::path(KEP_SOFTWARE_UPDATER_BUNDLE) / "Contents/MacOS/KEPUpdater", {}, error);
  ASSERT_TRUE(pid) << error.message();
  const std::optional<int> status = platform::process::wait_for_exit(*pid, 60s);
  ASSERT_TRUE(status) << "the updater still runs";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
