// kep-type --stop ends the server that holds the connection's lock and the programs it started,
// and a program of the staged root that an earlier server left holding a port; nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/runtime_dir.h"
#include "platform/tests/runtime_test_support.h"
#include "platform/tests/test_support.h"
#include "server_stop.h"

namespace kep_type {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing_support::PrivateRuntimeDir;

// A forked copy of this program that holds `<runtime folder>/<lock_name>.lock` and, when asked,
// has a child of its own; both wait for a signal. The holder's pid, and its child's.
struct Holder {
  pid_t pid = 0;
  pid_t child = 0;
};

Holder start_holder(const std::string& lock_name, bool with_child) {
  int ready[2];
  if (::pipe(ready) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    std::error_code error;
    const std::optional<fs::path> folder = platform::runtime::directory(error);
    std::optional<platform::files::FileLock> lock;
    if (folder) lock = platform::files::FileLock::acquire(*folder / (lock_name + ".lock"), false, error);
    pid_t child = 0;
    if (lock && with_child) {
      child = ::fork();
      if (child == 0) {
        for (;;) ::pause();
      }
    }
    const pid_t answer = lock ? child : -1;
    [[maybe_unused]] auto written = ::write(ready[1], &answer, sizeof answer);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  pid_t child = -1;
  const bool told = ::read(ready[0], &child, sizeof child) == sizeof child;
  ::close(ready[0]);
  if (!told || child < 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return {};
  }
  return {pid, child};
}

bool holds(const std::vector<pid_t>& processes, pid_t pid) {
  return std::find(processes.begin(), processes.end(), pid) != processes.end();
}

fs::path own_folder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

TEST(ServerStopTest, NoServerMeansNothingToStop) {
  PrivateRuntimeDir runtime;
  EXPECT_FALSE(server_of("Conn"));
  EXPECT_TRUE(system_processes("Conn", own_folder()).empty());
}

TEST(ServerStopTest, TheServerAndTheProgramsItStartedEndByPid) {
  PrivateRuntimeDir runtime;
  const Holder server = start_holder("Conn.imk", /*with_child=*/true);
  ASSERT_GT(server.pid, 0);
  EXPECT_EQ(server_of("Conn"), std::optional<pid_t>(server.pid));
  EXPECT_EQ(children_of(server.pid), std::vector<pid_t>{server.child});

  // A root elsewhere: only the server and its child count.
  const std::vector<pid_t> processes = system_processes("Conn", "/nonexistent-root");
  EXPECT_EQ(processes, (std::vector<pid_t>{server.pid, server.child}));
  EXPECT_TRUE(system_processes("OtherConn", "/nonexistent-root").empty());

  const StopOutcome outcome = stop_processes(processes, 60s);
  EXPECT_TRUE(outcome.still_running.empty());
  ASSERT_EQ(outcome.stopped.size(), 2u);
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_EQ(outcome.stopped[0], self + " (pid " + std::to_string(server.pid) + ")");
  int status = 0;
  ASSERT_EQ(::waitpid(server.pid, &status, 0), server.pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(server_of("Conn"));
}

TEST(ServerStopTest, AProgramOfTheStagedRootHoldingAPortCountsWithoutAServer) {
  PrivateRuntimeDir runtime;
  const Holder left_behind = start_holder("IMKKEPCANDIDATEWINDOW_RECEIVER", /*with_child=*/false);
  ASSERT_GT(left_behind.pid, 0);
  // This test program plays the companion: its folder stands for the staged root.
  EXPECT_EQ(system_processes("Conn", own_folder()), std::vector<pid_t>{left_behind.pid});
  // A program of another root (another checkout's) is left alone.
  EXPECT_FALSE(holds(system_processes("Conn", "/nonexistent-root"), left_behind.pid));

  const StopOutcome outcome = stop_processes({left_behind.pid}, 60s);
  EXPECT_EQ(outcome.stopped.size(), 1u);
  EXPECT_TRUE(outcome.still_running.empty());
  ::waitpid(left_behind.pid, nullptr, 0);
}

TEST(ServerStopTest, AProgramOfTheStagedRootStartedInThisRuntimeFolderCountsWithoutAPort) {
  PrivateRuntimeDir runtime;
  // A late companion (an updater) holds no port: it is found by its root and its runtime folder.
  // A copy of sleep in a scratch root plays it, started as the server starts its programs.
  const fs::path root = fs::path(::testing::TempDir()) / ("stop-root-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const fs::path program = root / "LateCompanion";
  fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
  const pid_t late = ::fork();
  if (late == 0) {
    ::execl(program.c_str(), "LateCompanion", "600", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(late, 0);
  // Its image is the copy once exec has run.
  const auto image_of_late = [late] {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(late) + "/exe", error);
  };
  for (int i = 0; i < 2000 && image_of_late() != program; ++i) std::this_thread::sleep_for(5ms);
  const std::vector<pid_t> found = system_processes("Conn", root);
  EXPECT_TRUE(holds(found, late));
  EXPECT_FALSE(holds(found, ::getpid())) << "kep-type --stop never stops itself";
  {
    // Started with another runtime folder, it belongs to another session.
    platform::testing_support::ScopedEnv elsewhere("KEP_RUNTIME_DIR", "/elsewhere");
    EXPECT_FALSE(holds(system_processes("Conn", root), late));
  }
  const StopOutcome outcome = stop_processes({late}, 60s);
  EXPECT_EQ(outcome.stopped.size(), 1u);
  ::waitpid(late, nullptr, 0);
  fs::remove_all(root);
}

TEST(ServerStopTest, AProcessThatIgnoresTheSignalIsReportedStillRunning) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t stubborn = ::fork();
  if (stubborn == 0) {
    ::signal(SIGTERM, SIG_IGN);
    [[maybe_unused]] auto written = ::write(ready[1], "y", 1);
    for (;;) ::pause();
  }
  ASSERT_GT(stubborn, 0);
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  const StopOutcome outcome = stop_processes({stubborn}, 200ms);
  EXPECT_TRUE(outcome.stopped.empty());
  EXPECT_EQ(outcome.still_running.size(), 1u);
  ::kill(stubborn, SIGKILL);
  ::waitpid(stubborn, nullptr, 0);
}

}  // namespace
}  // namespace kep_type
