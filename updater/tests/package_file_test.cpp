// The package's partial downloads: an older package kept while a new one arrives, a session
// killed mid-download, and the next start, which removes what a dead session left and nothing
// a live one writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/process.h"
#include "platform/ui/control_server.h"
#include "platform/testing/http_test_server.h"
#include "updater/package_file.h"
#include "updater/tests/updater_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using updater_test::eventually;
using updater_test::incompressible;
using updater_test::write_file;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The partial downloads of the package in the data folder, by the name a download writes under.
std::vector<fs::path> partials(const updater_test::Scratch& scratch) {
  std::vector<fs::path> found;
  for (const std::string& name : names_in(scratch.data_folder())) {
    if (name.rfind(".Updater.dmg.zip.", 0) == 0 && name != ".Updater.dmg.zip.lock") {
      found.push_back(scratch.data_folder() / name);
    }
  }
  return found;
}

TEST(PackagePartialsTest, OnlyThePackagesPartialsThatNoSessionWritesAreRemoved) {
  updater_test::Scratch scratch;
  const fs::path data = scratch.data_folder();
  const fs::path package = kepupdater::package_path(scratch.home());
  ASSERT_EQ(package, data / "Updater.dmg.zip");
  write_file(package, "older package");
  write_file(data / ".Updater.dmg.zip.a1B2c3", "dead partial");
  write_file(data / ".Updater.dmg.zip.Zz9Yy8", "dead partial");
  // Not a download's: another file's temporary name, a longer name, and a link and a folder
  // under a download's name.
  write_file(data / ".imkkep.plist.a1B2c3", "another file's write");
  write_file(data / ".Updater.dmg.zip.a1B2c3d", "not mkstemp's");
  write_file(scratch.path() / "precious", "keep me");
  fs::create_symlink(scratch.path() / "precious", data / ".Updater.dmg.zip.L1nk00");
  fs::create_directory(data / ".Updater.dmg.zip.Fold00");
  const std::vector<std::string> others = {".Updater.dmg.zip.Fold00", ".Updater.dmg.zip.L1nk00",
                                           ".Updater.dmg.zip.a1B2c3d", ".imkkep.plist.a1B2c3", "Updater.dmg.zip"};
  {
    // While a session downloads, its partial cannot be told from the others: none goes, and
    // no second session downloads.
    std::error_code error;
    const std::optional<kepupdater::PackageDownloadLock> live = kepupdater::PackageDownloadLock::acquire(package, error);
    ASSERT_TRUE(live) << error.message();
    EXPECT_TRUE(kepupdater::remove_dead_partials(package).empty());
    EXPECT_FALSE(kepupdater::PackageDownloadLock::acquire(package, error));
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again) << error.message();
    EXPECT_EQ(partials(scratch).size(), 5u);
  }
  EXPECT_EQ(kepupdater::remove_dead_partials(package),
            (std::vector<fs::path>{data / ".Updater.dmg.zip.Zz9Yy8", data / ".Updater.dmg.zip.a1B2c3"}));
  // The lock file goes with its last holder.
  EXPECT_EQ(names_in(data), others);
  EXPECT_EQ(updater_test::read_file(package), "older package");
  EXPECT_EQ(updater_test::read_file(scratch.path() / "precious"), "keep me");
}

// A program started for the test, killed at the test's end if it still runs.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid <= 0) return;
    std::error_code ignored;
    platform::process::send_signal(pid, SIGKILL, ignored);
    platform::process::wait_for_exit(pid, 60s);
  }
  // The program's exit status once it ended on its own; -1 when it was killed or still runs.
  int wait_for_end() {
    const std::optional<int> status = platform::process::wait_for_exit(pid, 60s);
    if (!status) return -1;
    pid = -1;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
};

Child launch(const char* program) {
  std::error_code error;
  const std::optional<pid_t> pid =
      platform::process::launch(fs::path(KEP_SOFTWARE_UPDATER_BUNDLE) / "Contents/MacOS" / program, {}, error);
  EXPECT_TRUE(pid) << program << ": " << error.message();
  return Child{pid.value_or(-1)};
}

std::string control(const std::string& command) {
  std::error_code error;
  std::optional<platform::ports::RemotePort> remote =
      platform::ports::RemotePort::open(platform::ui::control_port_name("KEPUpdater"), error);
  if (!remote) return "unreachable: " + error.message();
  const auto reply = remote->send(1, command, 10s, 10s);
  return reply.data ? *reply.data : "no reply";
}

// A session killed by SIGKILL while the package arrives: the older package is whole and in
// place, and the partial it left goes at the next start of either program.
TEST(KilledDownloadTest, TheOlderPackageStaysAndTheNextStartRemovesThePartial) {
  for (const char* next_start : {"KEPUpdaterSession", "KEPUpdater"}) {
    SCOPED_TRACE(next_start);
    updater_test::Scratch scratch;
    kep_httpd::TestHttpServer server("");
    write_file(server.folder() / "package.zip", incompressible(200 * 1024));  // forty seconds in all
    server.set_rules("/IMKKEP/U5.php length x|1 2 1 B|" + server.url("/get/package.zip") + "|" +
                     server.url("/note.rtf") + "|0123456789abcdef0123456789abcdef\n" +
                     "/note.rtf length {\\\\rtf1 Faster typing.}\n/get/package.zip slow 200 @package.zip\n");
    updater_test::write_program_defaults(scratch, server.url(""));
    const fs::path package = kepupdater::package_path(scratch.home());
    write_file(package, "older package");

    {
      Child session = launch("KEPUpdaterSession");
      ASSERT_TRUE(eventually([&] { return updater_test::window_shown(scratch, "Update"); }));
      ASSERT_EQ(control("click Update updateButton"), "ok");
      ASSERT_TRUE(eventually([&] {
        const std::vector<fs::path> found = partials(scratch);
        std::error_code error;
        return found.size() == 1 && fs::file_size(found[0], error) >= 1024;
      }));
      std::error_code error;
      ASSERT_TRUE(platform::process::send_signal(session.pid, SIGKILL, error)) << error.message();
      ASSERT_EQ(session.wait_for_end(), -1);
    }
    EXPECT_EQ(updater_test::read_file(package), "older package");
    ASSERT_EQ(partials(scratch).size(), 1u);

    // The next start: a session whose look is not due yet, or the waiting program that finds
    // automatic updates off; each ends at once, after removing the partial.
    write_file(scratch.data_folder() / "imkkep.plist",
               "<plist version=\"1.0\"><dict><key>AutoUpdate</key><false/></dict></plist>");
    Child next = launch(next_start);
    EXPECT_EQ(next.wait_for_end(), 0);
    EXPECT_TRUE(partials(scratch).empty());
    EXPECT_EQ(names_in(scratch.data_folder()), (std::vector<std::string>{"Updater.dmg.zip", "imkkep.plist"}));
    EXPECT_EQ(updater_test::read_file(package), "older package");
  }
}

}  // namespace
