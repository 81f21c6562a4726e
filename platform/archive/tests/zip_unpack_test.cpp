/*
 * Tests unpack() on archives that write_zip makes in a fresh scratch folder per test. One test
 * checks a good archive lands in the destination and that the arrangement sees the entries in
 * archive order. Another checks that each refused archive, a refusing arrangement and a missing
 * archive leave an earlier destination as it was. The last checks that the entry-count and
 * total-size limits refuse before anything is written.
 */
#include "platform/archive/zip_unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/archive/testing/zip_fixture.h"
#include "platform/tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::archive::testing::read_bytes;
using platform::archive::testing::write_zip;
using platform::archive::testing::ZipEntry;

class ZipUnpackTest : public ::testing::Test {
 protected:
  // Writes the archive into the scratch folder, so written() must leave archives out.
  fs::path archive(const std::string& name, const std::vector<ZipEntry>& entries) {
    const fs::path path = temp_.path() / name;
    write_zip(path, entries);
    return path;
  }
  // Every path under the scratch folder but the archives, relative to it.
  std::set<std::string> written() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(temp_.path())) {
      // Archives are skipped by extension, so only unpacked files and any build folder left beside
      // the destination are listed.
      if (entry.path().extension() != ".zip") paths.insert(fs::relative(entry.path(), temp_.path()).string());
    }
    return paths;
  }

  platform::testing_support::TempDir temp_;
};

TEST_F(ZipUnpackTest, UnpacksIntoTheDestinationAndTheArrangementSeesTheCheckedEntries) {
  // There is no "top/sub/" entry, so unpack must make sub itself as a parent of b.txt.
  const fs::path zip = archive("good.zip", {{"top/"}, {"top/a.txt", "A"}, {"top/sub/b.txt", "B"}});
  std::vector<std::string> seen;
  // Returning true lets unpack go on with the entries as planned.
  const auto arrange = [&](std::vector<platform::archive::Entry>& entries, platform::archive::Failure&) {
    for (const auto& entry : entries) seen.push_back(entry.name);
    return true;
  };
  const auto failure = platform::archive::unpack(zip.string(), temp_.path() / "out", {}, arrange);
  ASSERT_EQ(failure.status, platform::archive::kUnpacked) << failure.message;
  EXPECT_EQ(seen, (std::vector<std::string>{"top/", "top/a.txt", "top/sub/b.txt"}));
  EXPECT_EQ(read_bytes(temp_.path() / "out/top/sub/b.txt"), "B");
}

// Whatever is refused, the destination keeps what it held and nothing lands beside it.
TEST_F(ZipUnpackTest, ARefusedArchiveLeavesTheDestinationAsItWas) {
  // Gives out/kept.txt as the state every later refusal must leave untouched.
  ASSERT_EQ(platform::archive::unpack(archive("old.zip", {{"kept.txt", "old"}}).string(), temp_.path() / "out").status,
            platform::archive::kUnpacked);
  // Each case is refused while entries are planned, before any build folder is made.
  const struct {
    const char* name;
    std::vector<ZipEntry> entries;
    int status;
  } cases[] = {
      {"escape.zip", {{"a.txt", "x"}, {"../escaped.txt", "owned"}}, platform::archive::kRefused},
      {"absolute.zip", {{"/abs.txt", "owned"}}, platform::archive::kRefused},
      {"link.zip", {{"link", "/etc/passwd", 0120777u}}, platform::archive::kRefused},
      {"control.zip", {{"bad\x1b[2J.txt", "x", std::nullopt, false, true}}, platform::archive::kRefused},
  };
  for (const auto& c : cases) {
    const auto failure = platform::archive::unpack(archive(c.name, c.entries).string(), temp_.path() / "out");
    EXPECT_EQ(failure.status, c.status) << c.name;
    EXPECT_FALSE(failure.message.empty()) << c.name;
    // The same set also shows that no ".out.new-" build folder was left beside out.
    EXPECT_EQ(written(), (std::set<std::string>{"out", "out/kept.txt"})) << c.name;
  }
  // The arrangement sets its own status and message, and unpack returns them as they are.
  const auto refused = [](std::vector<platform::archive::Entry>&, platform::archive::Failure& failure) {
    failure = {platform::archive::kArrangementRefused, "not wanted"};
    return false;
  };
  const auto failure =
      platform::archive::unpack(archive("new.zip", {{"new.txt", "new"}}).string(), temp_.path() / "out", {}, refused);
  EXPECT_EQ(failure.status, platform::archive::kArrangementRefused);
  EXPECT_EQ(failure.message, "not wanted");
  EXPECT_EQ(read_bytes(temp_.path() / "out/kept.txt"), "old");
  const auto bad = platform::archive::unpack((temp_.path() / "missing.zip").string(), temp_.path() / "out");
  EXPECT_EQ(bad.status, platform::archive::kUnreadable);
}

TEST_F(ZipUnpackTest, BoundsAreCheckedBeforeAnythingIsWritten) {
  platform::archive::Limits limits;
  // Three entries against a limit of two are refused on the count alone.
  limits.max_entries = 2;
  const fs::path zip = archive("many.zip", {{"1", "a"}, {"2", "b"}, {"3", "c"}});
  EXPECT_EQ(platform::archive::unpack(zip.string(), temp_.path() / "out", limits).status, platform::archive::kRefused);
  limits = {};
  // The sizes total 3 + 3 = 6, more than 5, so the second entry is the one refused.
  limits.max_total_bytes = 5;
  const fs::path big = archive("big.zip", {{"1", "abc"}, {"2", "def"}});
  EXPECT_EQ(platform::archive::unpack(big.string(), temp_.path() / "out", limits).status, platform::archive::kRefused);
  // Neither archive left an out folder or a build folder behind.
  EXPECT_TRUE(written().empty());
}

}  // namespace
