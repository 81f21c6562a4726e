#include "platform/idle_release.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/resident_pages.h"
#include "platform/tests/test_support.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = RunLoop::Clock;

// Requests every 10 ms for a while, then none: every release comes a whole pause after the
// request before it (however late the loop ran the timers), and one comes after the last.
TEST(IdleReleaseTest, ReleasesOnlyAfterAWholeQuietPauseAndOnceAfterTheLastRequest) {
  RunLoop loop;
  constexpr auto kQuiet = 50ms;
  std::vector<Clock::time_point> requests;
  std::vector<Clock::time_point> releases;
  IdleRelease idle(loop, kQuiet, [&] {
    releases.push_back(Clock::now());
    if (requests.size() == 20) loop.stop();
  });
  RunLoop::SourceId requester = 0;
  requester = loop.add_timer(0ms, [&] {
    requests.push_back(Clock::now());
    idle.busy();
    if (requests.size() == 20) loop.cancel_timer(requester);
  }, 10ms);
  ASSERT_TRUE(loop.run_for(60s));
  ASSERT_FALSE(releases.empty());
  for (const Clock::time_point released : releases) {
    Clock::time_point latest_request{};
    for (const Clock::time_point request : requests) {
      if (request <= released) latest_request = request;
    }
    EXPECT_GE(released - latest_request, kQuiet);
  }
  EXPECT_GT(releases.back(), requests.back());
}

// Runs the loop until `done`, at most a minute.
template <typename Done>
bool run_until(RunLoop& loop, Done done) {
  const auto deadline = Clock::now() + 60s;
  while (!done() && Clock::now() < deadline) loop.run_for(5ms);
  return done();
}

TEST(IdleReleaseTest, ReleasesOncePerPauseAndNotWithoutARequest) {
  RunLoop loop;
  int releases = 0;
  IdleRelease idle(loop, 20ms, [&] { ++releases; });
  loop.run_for(100ms);
  EXPECT_EQ(releases, 0);
  idle.busy();
  ASSERT_TRUE(run_until(loop, [&] { return releases == 1; }));
  loop.run_for(100ms);
  EXPECT_EQ(releases, 1);
  idle.busy();
  ASSERT_TRUE(run_until(loop, [&] { return releases == 2; }));
}

TEST(IdleReleaseTest, AReleaseWaitingWhenItIsDestroyedNeverRuns) {
  RunLoop loop;
  int releases = 0;
  {
    IdleRelease idle(loop, 10ms, [&] { ++releases; });
    idle.busy();
  }
  loop.run_for(50ms);
  EXPECT_EQ(releases, 0);
}

// A file's pages read through a mapping count in the process until released; afterwards the
// mapping holds none and still reads the file's bytes.
TEST(IdleReleaseTest, MappedPagesLeaveTheProcessAndReadBackTheSame) {
  testing_support::TempDir dir;
  const std::filesystem::path path = dir.path() / "table";
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  std::error_code error;
  ASSERT_TRUE(files::write_atomic(path, bytes, error)) << error.message();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  void* address = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd.get(), 0);
  ASSERT_NE(address, MAP_FAILED);
  const auto* mapped = static_cast<const char*>(address);
  ASSERT_EQ(std::string(mapped, bytes.size()), bytes);
  EXPECT_GE(testing_support::resident_kb_of_mapping(address).value_or(0), 1024u);

  ASSERT_TRUE(release_mapped_pages(address, bytes.size()));
  EXPECT_EQ(testing_support::resident_kb_of_mapping(address), 0u);
  EXPECT_EQ(std::string(mapped, bytes.size()), bytes);
  ::munmap(address, bytes.size());
}

// A library's read-only mappings of the files asked for leave the process; one holding a page
// copied on write (relocated data made read-only), or of another file, is left alone.
TEST(IdleReleaseTest, ReadOnlyFileMappingsOfTheWantedFilesAreReleasedAndNoOther) {
  testing_support::TempDir dir;
  const std::string bytes(256 * 1024, 'f');
  std::error_code error;
  ASSERT_TRUE(files::write_atomic(dir.path() / "glyphs.ttc", bytes, error)) << error.message();
  ASSERT_TRUE(files::write_atomic(dir.path() / "other.dat", bytes, error)) << error.message();
  auto map_read = [&](const char* name, bool copied_page) -> char* {
    UniqueFd fd(::open((dir.path() / name).c_str(), O_RDONLY | O_CLOEXEC));
    void* address = ::mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd.get(), 0);
    if (address == MAP_FAILED) return nullptr;
    auto* mapped = static_cast<char*>(address);
    if (copied_page) mapped[0] = 'c';
    ::mprotect(address, bytes.size(), PROT_READ);
    volatile char sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4096) sum = static_cast<char>(sum + mapped[i]);
    return mapped;
  };
  char* font = map_read("glyphs.ttc", false);
  char* relocated = map_read("glyphs.ttc", true);
  char* other = map_read("other.dat", false);
  ASSERT_TRUE(font && relocated && other);
  auto resident = [](const char* mapping) { return testing_support::resident_kb_of_mapping(mapping).value_or(0); };
  ASSERT_EQ(resident(font), 256u);

  const int released =
      release_read_only_files([](std::string_view path) { return path.ends_with("/glyphs.ttc"); });
  EXPECT_EQ(released, 1);
  EXPECT_EQ(resident(font), 0u);
  EXPECT_EQ(resident(relocated), 256u);
  EXPECT_EQ(resident(other), 256u);
  EXPECT_EQ(relocated[0], 'c');
  EXPECT_EQ(std::string(font, bytes.size()), bytes);
  for (char* mapping : {font, relocated, other}) ::munmap(mapping, bytes.size());
}

}  // namespace
}  // namespace platform
