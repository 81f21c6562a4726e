/*
 * Tests the parsing of the update server's reply, the parsing and comparison of version strings,
 * and the reading of the installed version from a bundle. parse_reply splits a pipe-separated line
 * into version, package address, note address and MD5 digest, and reports a reason through its
 * out-string when it refuses a reply. parse_version builds a key in which every number is
 * zero-padded, so comparing keys compares the numbers as numbers. The second argument of
 * parse_version is true only in the calls that read an installed version.
 */
#include "updater/release_info.h"

#include <gtest/gtest.h>

#include <string>

#include "updater/tests/updater_test_support.h"

namespace {

namespace fs = std::filesystem;
using kepupdater::parse_reply;
using kepupdater::parse_version;

// The digest mixes upper and lower case; the parsed md5 is expected back in lower case.
const std::string kDigest = "0123456789abcdef0123456789ABCDEF";

TEST(ReplyTest, FieldsAreReadAndCheckedWhole) {
  std::string why;
  // The first field, here "x", is not read back by any of these checks, and a trailing newline is
  // accepted.
  const auto release = parse_reply("x|1 2 1 B|http://h/p.zip|http://h/n.rtf|" + kDigest + "\n", &why);
  ASSERT_TRUE(release) << why;
  EXPECT_EQ(release->version, "1 2 1 B");
  EXPECT_EQ(release->package_url, "http://h/p.zip");
  EXPECT_FALSE(release->open_in_browser);
  EXPECT_EQ(release->note_url, "http://h/n.rtf");
  EXPECT_EQ(release->md5, "0123456789abcdef0123456789abcdef");

  // A '*' before the package address sets open_in_browser and is stripped from package_url. An
  // empty first field and a missing final newline are both accepted.
  const auto page = parse_reply("|1 2 1 B|*https://h/get|http://h/n.rtf|" + kDigest, &why);
  ASSERT_TRUE(page) << why;
  EXPECT_TRUE(page->open_in_browser);
  EXPECT_EQ(page->package_url, "https://h/get");

  // Filler goes into the first field so that the whole reply is exactly 2048 bytes, which is
  // accepted, or 2049 bytes, which is refused.
  const std::string padded_tail = "|1 2 1 B|http://h/p|http://h/n|" + kDigest;
  const struct {
    std::string reply;
    bool accepted;
  } cases[] = {
      {"", false},
      {std::string(2048 - padded_tail.size(), 'x') + padded_tail, true},
      {std::string(2049 - padded_tail.size(), 'x') + padded_tail, false},
      {"x|1 2 1 B|http://h/p|http://h/n|" + kDigest.substr(1), false},  // 31 digits
      {"x|1 2 1 B|http://h/p|http://h/n|" + kDigest.substr(1) + "g", false},
      {"x||http://h/p|http://h/n|" + kDigest, false},
      {"x|1 2 1 B||http://h/n|" + kDigest, false},
      {"x|1 2 1 B|http://h/p||" + kDigest, false},
      {"x|1 2 1 B|*|http://h/n|" + kDigest, false},
      {"x|1 2 1 B|http://h/p|http://h/n|" + kDigest + "|extra", false},
      {"x|1 2 1 B|http://h/p|http://h/n", false},
      {"x|1 2 1 \xff|http://h/p|http://h/n|" + kDigest, false},
  };
  for (const auto& c : cases) {
    why.clear();
    // Every refused reply must also leave a reason in why.
    EXPECT_EQ(parse_reply(c.reply, &why).has_value(), c.accepted) << c.reply.size() << " " << c.reply.substr(0, 40);
    if (!c.accepted) EXPECT_FALSE(why.empty());
  }
}

TEST(VersionTest, KeysAndComparisonsTakeTheNumbersAsNumbers) {
  const auto installed = parse_version("1 2 0", true);
  ASSERT_TRUE(installed);
  // Each number is padded to two digits, and a missing fourth field gets the tail "1A000". Without
  // the second argument set to true, three fields are refused.
  EXPECT_EQ(installed->key(), "01.02.00 1A000");
  EXPECT_FALSE(parse_version("1 2 0", false));
  EXPECT_FALSE(parse_version("1 2 x B", false));
  EXPECT_FALSE(parse_version("1 2 3 B 5", false));
  EXPECT_FALSE(parse_version("1 2 3 ", false));

  const struct {
    const char* offered;
    const char* installed;
    bool newer;
  } cases[] = {
      {"1 2 1 B", "1 2 0", true},
      {"1 2 0 B3", "1 2 0 b3", false},  // equal without regard to case
      {"1 2 0 B3", "1 2 0 B4", false},
      {"1 2 0 B4", "1 2 0 B3", true},
      {"1 10 0 A", "1 9 0 A", true},    // as text "0110" would still win, but:
      {"2 0 0 A", "1 100 0 A", true},   // "0200" < "01100" as text
      {"1 100 0 A", "2 0 0 A", false},
      {"1 2 0 A", "1 2 1 A", false},
  };
  // Offered versions are parsed without the installed-version flag; installed versions are parsed
  // with it.
  for (const auto& c : cases) {
    const auto offered = parse_version(c.offered, false);
    const auto current = parse_version(c.installed, true);
    ASSERT_TRUE(offered && current) << c.offered << " / " << c.installed;
    EXPECT_EQ(kepupdater::is_newer(*offered, *current), c.newer) << c.offered << " / " << c.installed;
  }
}

TEST(VersionTest, AVersionReadsAsWrittenWithoutTheTailOnlyTheKeyNeeds) {
  const struct {
    const char* text;
    const char* readable;
  } cases[] = {{"1 2 0", "1.2.0"}, {"1 2 0 B3", "1.2.0 B3"}, {"12 04 2031 1A000", "12.4.2031 1A000"}};
  for (const auto& c : cases) {
    const auto version = parse_version(c.text, true);
    ASSERT_TRUE(version) << c.text;
    EXPECT_EQ(version->readable(), c.readable);
  }
}

TEST(VersionTest, DifferentVersionsNeverShareAKey) {
  // In each pair, joining the characters without separators gives the same text, for example
  // "110100B1" twice, so the key must keep the fields apart. Parsing the same text twice must give
  // the same key.
  const std::pair<const char*, const char*> cases[] = {
      {"1 10 100 B1", "1 101 0 B1"},
      {"1 1 11 A", "11 1 1 A"},
      {"1 2 3 4B", "1 2 34 B"},
      {"10 0 0 A", "1 0 0 0A"},
  };
  for (const auto& [one, other] : cases) {
    const auto first = parse_version(one, false);
    const auto second = parse_version(other, false);
    ASSERT_TRUE(first && second) << one << " / " << other;
    EXPECT_NE(first->key(), second->key()) << one << " / " << other;
    EXPECT_EQ(first->key(), parse_version(one, false)->key()) << one;
  }
}

TEST(InstalledVersionTest, TheVersionFileComesBeforeTheBundlesVersion) {
  platform::testing_support::TempDir root;
  const fs::path bundle = root.path() / "IMKKEP.app";
  // With no bundle there, no version is found. Info.plist's CFBundleShortVersionString is used
  // until Resources/kepver.txt exists; the file then wins, with its trailing newline removed.
  EXPECT_FALSE(kepupdater::installed_version_text(bundle));
  fs::create_directories(bundle / "Contents/Resources");
  updater_test::write_file(
      bundle / "Contents/Info.plist",
      "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><string>1 1 9</string></dict></plist>");
  EXPECT_EQ(kepupdater::installed_version_text(bundle), "1 1 9");
  updater_test::write_file(bundle / "Contents/Resources/kepver.txt", "1 2 0 A1\n");
  EXPECT_EQ(kepupdater::installed_version_text(bundle), "1 2 0 A1");
}

}  // namespace
