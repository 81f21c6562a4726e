// What builds that died leave in the code-table folder, and the scan that cleans it: a real
// build in a child process is held at a point of its work and killed there; the folder of a
// build still running is never touched.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "build_folder.h"
#include "codetable_fixture.h"
#include "scheme_files.h"

namespace {

using codetable_test::build_table;
using codetable_test::folder_names;
using codetable_test::read_file;
using codetable_test::ScratchDir;
using codetable_test::write_file;
namespace fs = std::filesystem;

// Far beyond what a build of a few lines takes on a loaded machine.
constexpr int kWaitMs = 60000;

// Where the child's build is held: once every part is written in its own folder, or right
// after the part of that name was moved into the code-table folder.
constexpr const char* kWritten = "written";

// A table build in a child process that stops at `hold_at` and waits there to be killed.
class HeldBuild {
 public:
  HeldBuild(const std::string& source, const std::string& folder, const std::string& hold_at) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      struct Holder : codetable::BuildObserver {
        int fd;
        std::string at;
        void log(std::string_view line) override {
          if (at == kWritten && line == "Done ...") hold();
        }
        void published(const std::string& path) override {
          if (path.ends_with("/" + at)) hold();
        }
        void hold() {
          const char held = 'h';
          (void)!::write(fd, &held, 1);
          for (;;) ::pause();
        }
      } holder;
      holder.fd = fds[1];
      holder.at = hold_at;
      std::string error;
      codetable::BuildSQLPlug(source, "t", folder, &holder, &error);
      ::_exit(1);  // never held
    }
    ::close(fds[1]);
    held_fd_ = fds[0];
  }
  ~HeldBuild() {
    kill();
    if (held_fd_ >= 0) ::close(held_fd_);
  }
  HeldBuild(const HeldBuild&) = delete;
  HeldBuild& operator=(const HeldBuild&) = delete;

  // Waits until the child is held; false when it ended without.
  bool wait_held() {
    pollfd ready{held_fd_, POLLIN, 0};
    char held = 0;
    return pid_ > 0 && ::poll(&ready, 1, kWaitMs) == 1 && ::read(held_fd_, &held, 1) == 1;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int held_fd_ = -1;
};

std::vector<std::string> hidden_names(const fs::path& folder) {
  std::vector<std::string> hidden;
  for (const std::string& name : folder_names(folder)) {
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

struct KillCase {
  const char* hold_at;
  bool rebuild;
  // What the folder holds after the scan: the old table, or the new one.
  bool new_table;
};

class KilledBuild : public testing::TestWithParam<KillCase> {};

// A build killed before it moved anything leaves the folder as it was; one killed while moving
// its parts in has them finished, so that no table stays half replaced. Either way no file of
// the build is left, and the scan leaves a live build's folder alone.
TEST_P(KilledBuild, LeavesNothingAfterTheNextScan) {
  ScratchDir tables;
  ScratchDir sources;
  std::string old_data, old_line;
  if (GetParam().rebuild) {
    ASSERT_EQ(build_table(tables, "t", "a x\nb y\n", 20), "");
    old_data = read_file(tables / "t.qdb");
    old_line = read_file(tables / "t.pct");
  }
  const std::vector<std::string> before = folder_names(tables.path());
  std::string source;
  for (int i = 0; i < 2000; ++i) source += "k" + std::to_string(i) + " v" + std::to_string(i) + "\n";
  write_file(sources / "s.txt", source);
  ScratchDir reference;
  ASSERT_EQ(build_table(reference, "t", source, 20), "");

  HeldBuild child(sources / "s.txt", tables.path().string(), GetParam().hold_at);
  ASSERT_TRUE(child.wait_held());
  const std::vector<std::string> building = hidden_names(tables.path());
  ASSERT_EQ(building.size(), 1u);
  EXPECT_EQ(building.front().rfind("..build.", 0), 0u) << building.front();
  // Alive: its folder and what it holds stay.
  const std::vector<std::string> parts = folder_names(tables.path() / building.front());
  EXPECT_FALSE(parts.empty());
  EXPECT_EQ(codetable::RemoveAbandonedBuilds(tables.path().string()), 0);
  EXPECT_EQ(folder_names(tables.path() / building.front()), parts);

  child.kill();
  EXPECT_EQ(codetable::RemoveAbandonedBuilds(tables.path().string()), 1);
  EXPECT_TRUE(hidden_names(tables.path()).empty());
  if (GetParam().new_table) {
    EXPECT_EQ(folder_names(tables.path()), (std::vector<std::string>{"t.idx", "t.pct", "t.qdb"}));
    EXPECT_EQ(read_file(tables / "t.qdb"), read_file(reference / "t.qdb"));
    EXPECT_EQ(read_file(tables / "t.pct"), read_file(reference / "t.pct"));
    EXPECT_EQ(codetable::ListSchemes(tables.path().string()).size(), 1u);
  } else {
    EXPECT_EQ(folder_names(tables.path()), before);
    if (GetParam().rebuild) EXPECT_EQ(read_file(tables / "t.qdb"), old_data);
  }
  // Nothing more to do.
  EXPECT_EQ(codetable::RemoveAbandonedBuilds(tables.path().string()), 0);
}

INSTANTIATE_TEST_SUITE_P(Points, KilledBuild,
                         testing::Values(KillCase{kWritten, false, false}, KillCase{kWritten, true, false},
                                         KillCase{"t.qdb", false, true}, KillCase{"t.qdb", true, true},
                                         KillCase{"t.idx", false, true}, KillCase{"t.idx", true, true}),
                         [](const testing::TestParamInfo<KillCase>& info) {
                           std::string at = info.param.hold_at;
                           if (at != kWritten) at = "moved_" + at.substr(2);
                           return at + (info.param.rebuild ? "_rebuild" : "_first");
                         });

// Left in the folder by hand: the scan removes only what can be nothing but a dead build's.
TEST(AbandonedBuilds, OnlyWhatADeadBuildLeftIsRemoved) {
  ScratchDir tables;
  const fs::path folder = tables.path();
  // Temporary files that earlier versions wrote beside the tables: an old one is a dead
  // writer's, a young one may be a live writer's.
  write_file(tables / ".t.qdb.Ab12Cd", std::string(1000, 'q'));
  write_file(tables / ".t.idx.Xy34Zw", "index");
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(folder / ".t.qdb.Ab12Cd", long_ago);
  // A build folder someone holds the lock on, in this process.
  ASSERT_TRUE(fs::create_directory(folder / "..build.Live01"));
  write_file(tables / "..build.Live01/t.qdb", "live");
  const int held = ::open((folder / "..build.Live01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // A dead one, whose scheme file had not been written: it had not begun to move anything.
  ASSERT_TRUE(fs::create_directory(folder / "..build.Dead01"));
  write_file(tables / "..build.Dead01/u.qdb", "dead");
  // Parts without a scheme file that no dead build names may be a table still being copied in.
  write_file(tables / "v.qdb", "hand");
  // A link in a build folder's name is not followed.
  ScratchDir elsewhere;
  write_file(elsewhere / "keep", "keep");
  fs::create_directory_symlink(elsewhere.path(), folder / "..build.Link01");

  EXPECT_EQ(codetable::RemoveAbandonedBuilds(folder.string()), 1);
  EXPECT_EQ(folder_names(folder),
            (std::vector<std::string>{"..build.Link01", "..build.Live01", ".t.idx.Xy34Zw", "v.qdb"}));
  EXPECT_EQ(read_file(tables / "..build.Live01/t.qdb"), "live");
  EXPECT_EQ(read_file(elsewhere / "keep"), "keep");
  ::close(held);
  // Once its holder is gone, the folder is a dead build's.
  EXPECT_EQ(codetable::RemoveAbandonedBuilds(folder.string()), 1);
  EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"..build.Link01", ".t.idx.Xy34Zw", "v.qdb"}));
}

// A dead build folder that holds a table's scheme file but not its data file had moved the data
// file in: the rest follows it, and the old counters go.
TEST(AbandonedBuilds, PublishingADeadBuildHadBegunIsFinished) {
  ScratchDir tables;
  ASSERT_EQ(build_table(tables, "t", "a x\n", 20), "");
  write_file(tables / "t.freq", "old counters");
  ScratchDir fresh;
  ASSERT_EQ(build_table(fresh, "t", "b y\nc z\n", 20), "");
  const std::string fresh_index = read_file(fresh / "t.idx");
  const fs::path dead = tables.path() / "..build.Dead02";
  ASSERT_TRUE(fs::create_directory(dead));
  fs::rename(fresh.path() / "t.qdb", tables.path() / "t.qdb");
  fs::rename(fresh.path() / "t.idx", dead / "t.idx");
  write_file((dead / "t.pct").string(), "2|?|0|0|0|0|a-z|a-z");

  EXPECT_EQ(codetable::RemoveAbandonedBuilds(tables.path().string()), 1);
  EXPECT_EQ(folder_names(tables.path()), (std::vector<std::string>{"t.idx", "t.pct", "t.qdb"}));
  EXPECT_EQ(read_file(tables / "t.pct"), "2|?|0|0|0|0|a-z|a-z");
  EXPECT_EQ(read_file(tables / "t.idx"), fresh_index);
}

}  // namespace
