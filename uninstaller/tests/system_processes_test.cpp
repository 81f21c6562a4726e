// This system's processes are told apart by where their executable lies, never by name alone.
#include "uninstaller/system_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller_test_support.h"

namespace {

using namespace uninstaller_test;
using kepuninstaller::find_system_processes;
using kepuninstaller::SystemProcess;

std::vector<pid_t> pids_of(const std::vector<SystemProcess>& processes) {
  std::vector<pid_t> pids;
  for (const SystemProcess& process : processes) pids.push_back(process.pid);
  return pids;
}

TEST(SystemProcessesTest, OnlyTheNamedProgramsInsideTheBundleAreFound) {
  Scratch scratch;
  scratch.install_system();
  const pid_t server = scratch.start_program(scratch.bundle() / "Contents/MacOS/IMKKEP");
  const pid_t companion = scratch.start_program(
      scratch.bundle() / "Contents/SharedSupport/IMKKEPCandidateWindow.app/Contents/MacOS/IMKKEPCandidateWindow");
  // Same name, elsewhere: outside the root, and in a folder whose name only begins alike.
  scratch.start_program(scratch.path() / "elsewhere/IMKKEP");
  scratch.start_program(scratch.root() / "Library/Input Methods/IMKKEP.app2/IMKKEP");
  // Inside, under a name the system does not use.
  scratch.start_program(scratch.bundle() / "Contents/MacOS/Helper");

  struct Case {
    const char* name;
    std::optional<uid_t> owner;
    std::vector<pid_t> expected;
  };
  const std::vector<Case> cases = {
      {"IMKKEP", std::nullopt, {server}},
      {"IMKKEP", ::getuid(), {server}},
      {"IMKKEP", ::getuid() + 1, {}},
      {"IMKKEPCandidateWindow", std::nullopt, {companion}},
      {"KepCellDictUpdater", std::nullopt, {}},
      {"", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pids_of(find_system_processes(scratch.bundle(), c.name, c.owner)), c.expected);
  }
  // Through a link to the bundle the same programs are found.
  fs::create_directory_symlink(scratch.bundle(), scratch.path() / "linked.app");
  EXPECT_EQ(pids_of(find_system_processes(scratch.path() / "linked.app", "IMKKEP", std::nullopt)),
            std::vector<pid_t>{server});
  // Nothing is found for a bundle that is not there.
  EXPECT_TRUE(find_system_processes(scratch.root() / "Missing.app", "IMKKEP", std::nullopt).empty());
}

TEST(SystemProcessesTest, AnEndedProcessCountsAsEndedAndTheWaitIsBounded) {
  Scratch scratch;
  scratch.install_system();
  const pid_t stubborn = scratch.start_program(scratch.bundle() / "Contents/MacOS/IMKKEP", true);
  const pid_t willing = scratch.start_program(
      scratch.bundle() / "Contents/SharedSupport/IMKKEPCandidateWindow.app/Contents/MacOS/IMKKEPCandidateWindow");
  const auto stubborn_found = find_system_processes(scratch.bundle(), "IMKKEP", std::nullopt);
  const auto willing_found = find_system_processes(scratch.bundle(), "IMKKEPCandidateWindow", std::nullopt);
  ASSERT_EQ(pids_of(stubborn_found), std::vector<pid_t>{stubborn});
  ASSERT_EQ(pids_of(willing_found), std::vector<pid_t>{willing});
  EXPECT_EQ(stubborn_found[0].name, "IMKKEP");

  std::error_code error;
  ASSERT_TRUE(platform::process::send_signal(stubborn, SIGTERM, error));
  ASSERT_TRUE(platform::process::send_signal(willing, SIGTERM, error));
  // The willing one ends (a zombie until reaped counts as ended), the stubborn one does not.
  EXPECT_TRUE(kepuninstaller::wait_until_ended(willing_found, 30s));
  EXPECT_FALSE(kepuninstaller::wait_until_ended({stubborn_found[0], willing_found[0]}, 200ms));
  EXPECT_FALSE(kepuninstaller::has_ended(stubborn_found[0]));
  // The same pid with another start time is another process: the one looked for has ended.
  SystemProcess reused = stubborn_found[0];
  reused.start_time += 1;
  EXPECT_TRUE(kepuninstaller::has_ended(reused));

  const std::optional<int> status = scratch.ended(willing);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  EXPECT_TRUE(kepuninstaller::wait_until_ended({}, 0ms));
}

}  // namespace
