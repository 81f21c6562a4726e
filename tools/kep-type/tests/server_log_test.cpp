// A server kep-type starts logs to the server's log file, never over the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/tests/test_support.h"
#include "server_log.h"

namespace kep_type {
namespace {

namespace fs = std::filesystem;
using platform::testing_support::ScopedEnv;
using platform::testing_support::TempDir;

// Checks where the server log lives and how StandardErrorToFile moves descriptor 2. The path comes
// from XDG_STATE_HOME when that is absolute, and from HOME/.local/state otherwise. The redirect is
// compared by inode, both while it lasts and after it ends. A file that cannot be opened must
// leave standard error untouched.
TEST(ServerLogTest, TheLogLivesInTheStateFolder) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  struct Case {
    const char* state;  // nullptr: unset
    fs::path expected;
  };
  const Case cases[] = {
      {nullptr, home.path() / ".local/state/kep/IMKKEP.log"},
      {"/var/state-here", "/var/state-here/kep/IMKKEP.log"},
      {"relative/state", home.path() / ".local/state/kep/IMKKEP.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "(unset)");
    ScopedEnv state_env("XDG_STATE_HOME",
                        c.state ? std::optional<std::string>(c.state) : std::nullopt);
    EXPECT_EQ(server_log_path(), std::optional<fs::path>(c.expected));
  }
  ScopedEnv state_env("XDG_STATE_HOME", std::nullopt);
  // With XDG_STATE_HOME unset and a relative HOME, no absolute base remains, so no path is
  // returned.
  ScopedEnv relative_home("HOME", "relative");
  EXPECT_FALSE(server_log_path());
}

// Gives the inode of whatever descriptor 2 now refers to; st starts zeroed, and an fstat failure
// is not checked.
ino_t stderr_inode() {
  struct stat st {};
  ::fstat(STDERR_FILENO, &st);
  return st.st_ino;
}

TEST(ServerLogTest, StandardErrorGoesToTheFileWhileRedirectedAndComesBack) {
  TempDir state;
  const fs::path log = state.path() / "kep/IMKKEP.log";
  const ino_t before = stderr_inode();
  {
    StandardErrorToFile redirect(log);
    ASSERT_TRUE(redirect.active());
    std::fputs("started server line\n", stderr);
    // Flushing makes the line reach the file before its inode and contents are checked.
    std::fflush(stderr);
    struct stat file {};
    ASSERT_EQ(::stat(log.c_str(), &file), 0);
    // The same inode as the log file shows that descriptor 2 itself was replaced.
    EXPECT_EQ(stderr_inode(), file.st_ino);
  }
  EXPECT_EQ(stderr_inode(), before);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // The log holds only this line, so nothing else was written to it and the text did not go to the
  // old standard error.
  EXPECT_EQ(text.str(), "started server line\n");
  // Only owner read and write may be set, matching the 0600 given to open.
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ServerLogTest, AFileThatCannotBeOpenedLeavesStandardErrorAlone) {
  TempDir state;
  const fs::path blocked = state.path() / "not-a-folder";
  // A regular file where a folder is needed makes both create_directories and open fail under it.
  std::ofstream(blocked) << "x";
  const ino_t before = stderr_inode();
  StandardErrorToFile redirect(blocked / "IMKKEP.log");
  EXPECT_FALSE(redirect.active());
  EXPECT_EQ(stderr_inode(), before);
}

}  // namespace
}  // namespace kep_type
