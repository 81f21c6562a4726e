// Installing skin packages and listing the installed skins with their previews, directly on the
// pane's library: where a package lands, what a failure leaves, when previews are drawn.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "candidatewindow/skin/skin_log.h"
#include "platform/gfx/image.h"
#include "platform/tests/test_support.h"
#include "preferences/skinpane/skin_install.h"
#include "preferences/skinpane/skin_library.h"
#include "preferences/skinpane/tests/skin_package_writer.h"

namespace skinpane_test {
namespace {

namespace fs = std::filesystem;
using kepskin::testing::read_bytes;
using kepskin::testing::write_zip;
using kepskin::testing::ZipEntry;
using skinpane::SkinRecord;
using skinpane::fixture::SkinPackage;

// Fixture with a scratch folder holding a home-like skin folder and a separate packages folder, so
// tree() can leave the packages out of its snapshot while checking everything else.
class SkinLibraryTest : public ::testing::Test {
 protected:
  // Both folders exist before any test runs, so installs and listings start from an existing,
  // empty skin folder; the previous log sink is kept for TearDown.
  void SetUp() override {
    skins_ = temp_.path() / "home/Library/KEP/Skins";
    fs::create_directories(skins_);
    fs::create_directories(packages());
    // The renderer's log lines are expected here; keep the test output readable.
    previous_sink_ = kepskin::set_log_sink([](const std::string&) {});
  }
  // Puts back the sink saved in SetUp, so the silent sink doesn't outlive this test.
  void TearDown() override { kepskin::set_log_sink(previous_sink_); }

  fs::path packages() const { return temp_.path() / "packages"; }

  // The default SkinPackage is a skin named "Blue" with a [General] section and small grid
  // pictures, written as a zip into the packages folder.
  fs::path package(const std::string& file_name, const SkinPackage& skin = {}) {
    const fs::path archive = packages() / file_name;
    skinpane::fixture::write_skin_package(archive, skin);
    return archive;
  }

  // A failed install records a non-fatal failure carrying the reason but still returns the empty
  // path, so the test goes on and later checks show what else differs.
  fs::path install(const fs::path& archive) {
    std::string why;
    fs::path installed = skinpane::install_skin(archive, skins_, &why);
    EXPECT_FALSE(installed.empty()) << why;
    return installed;
  }

  // Every path under the scratch folder but the packages, links not followed.
  std::set<std::string> tree() const {
    std::set<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(temp_.path())) {
      const std::string relative = fs::relative(item.path(), temp_.path()).string();
      // rfind at position 0 is a prefix test: "packages" and everything under it, such as
      // "packages/Blue.ssf", are dropped.
      if (relative.rfind("packages", 0) != 0) paths.insert(relative);
    }
    return paths;
  }

  // Previews are drawn while listing (see the second test), so load_skins takes the fixture's view
  // as well as the folder.
  std::vector<SkinRecord> list() { return skinpane::load_skins(skins_, view_); }

  platform::testing_support::TempDir temp_;
  fs::path skins_;
  kepskin::QBorderlessView view_;
  kepskin::LogSink previous_sink_;
};

TEST_F(SkinLibraryTest, APackageInstallsUnderItsFileNameAndListsWithItsInformationAndPreviews) {
  SkinPackage blue;
  blue.name = "蓝色";
  blue.author = "Ada";
  blue.version = "3.1";
  blue.date = "2024-06-01";
  // The package's file name, case and extension included, becomes the installed folder's name.
  EXPECT_EQ(install(package("Blue.ssf", blue)), skins_ / "Blue.ssf");
  // Packed inside one folder and without [general]: arranged as a skin, with the defaults.
  SkinPackage plain;
  plain.general = false;
  plain.top_folder = "plain";
  EXPECT_EQ(install(package("Plain.SSF", plain)), skins_ / "Plain.SSF");
  // The top folder "plain" is not kept: skin.ini sits directly in Plain.SSF rather than in
  // Plain.SSF/plain.
  EXPECT_TRUE(fs::exists(skins_ / "Plain.SSF/skin.ini"));

  // Records are compared index by index, so the list order matters here: Blue.ssf before
  // Plain.SSF.
  const std::vector<SkinRecord> skins = list();
  ASSERT_EQ(skins.size(), 2u);
  const struct {
    fs::path path;
    std::string name, author, version, date;
  } expected[] = {
      {skins_ / "Blue.ssf", "蓝色", "Ada", "3.1", "2024-06-01"},
      {skins_ / "Plain.SSF", "No Information", "No Information", "1.0", "No Information"},
  };
  for (std::size_t i = 0; i < skins.size(); ++i) {
    EXPECT_EQ(skins[i].path, expected[i].path);
    EXPECT_EQ(skins[i].name, expected[i].name);
    EXPECT_EQ(skins[i].author, expected[i].author);
    EXPECT_EQ(skins[i].version, expected[i].version);
    EXPECT_EQ(skins[i].date, expected[i].date);

    // The horizontal sample is one line, the vertical one four rows; both start with the
    // picture's top-left cell.
    std::string why;
    // The preview files sit in the installed skin folder itself, under the library's constant
    // names.
    const auto across = platform::gfx::load_image(skins[i].path / skinpane::kPreviewHorizontal, &why);
    const auto down = platform::gfx::load_image(skins[i].path / skinpane::kPreviewVertical, &why);
    ASSERT_TRUE(across && down) << skins[i].path << ": " << why;
    EXPECT_GT(across->width(), across->height());
    // The vertical preview is compared with the horizontal one's height, so four rows must come
    // out taller than one line.
    EXPECT_GT(down->height(), across->height());
    // Default packages use the fixture grid, so the first pixel must come from the skin's picture,
    // not from a background.
    EXPECT_EQ(across->pixel(0, 0), kepskin::fixture::cell_colour(0));
    EXPECT_EQ(down->pixel(0, 0), kepskin::fixture::cell_colour(0));
  }
}

TEST_F(SkinLibraryTest, PreviewsAreDrawnOnceAndAnewAfterAReinstall) {
  // A package's own pictures under the previews' names are not taken as previews.
  std::vector<ZipEntry> entries = skinpane::fixture::skin_entries({});
  // An entry named like the horizontal preview, holding text; if it were kept, the PNG signature
  // check below would fail.
  entries.push_back({skinpane::kPreviewHorizontal, "not a picture"});
  write_zip(packages() / "Blue.ssf", entries);
  install(packages() / "Blue.ssf");
  ASSERT_EQ(list().size(), 1u);
  const fs::path across = skins_ / "Blue.ssf" / skinpane::kPreviewHorizontal;
  const std::string drawn = read_bytes(across);
  ASSERT_EQ(drawn.rfind("\x89PNG", 0), 0u);

  // With a preview already present, listing again must not redraw it, so these bytes survive.
  kepskin::testing::write_bytes(across, "kept");
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(read_bytes(across), "kept");

  // Reinstalling replaces the folder and so removes "kept"; the next listing draws again, and the
  // bytes match the first drawing exactly.
  install(packages() / "Blue.ssf");
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(read_bytes(across), drawn);
  EXPECT_TRUE(fs::exists(skins_ / "Blue.ssf" / skinpane::kPreviewVertical));
}

TEST_F(SkinLibraryTest, AFailedInstallKeepsTheInstalledSkinAndWritesNothingElsewhere) {
  install(package("Blue.ssf"));
  // Kept to check after each failed case that the installed skin is unchanged.
  const std::string installed_ini = read_bytes(skins_ / "Blue.ssf/skin.ini");
  const std::vector<ZipEntry> good = skinpane::fixture::skin_entries({});
  // Builds a valid skin plus one extra entry, so only that entry can make the install fail.
  const auto hostile = [&](const std::string& file_name, ZipEntry extra) {
    std::vector<ZipEntry> entries = good;
    entries.push_back(std::move(extra));
    write_zip(packages() / file_name, entries);
    return packages() / file_name;
  };
  // A valid archive with no skin.ini in it.
  write_zip(packages() / "Text.ssf", {{"readme.txt", "no skin here"}});
  kepskin::testing::write_bytes(packages() / "Damaged.ssf", "PK\x03\x04 only the start of an archive");
  // A package placed inside the destination folder before the snapshot, so it belongs to the
  // baseline.
  fs::copy_file(packages() / "Text.ssf", skins_ / "Inside.ssf");
  fs::copy_file(packages() / "Text.ssf", packages() / "\x01.ssf");

  const struct {
    const char* what;
    fs::path archive;
  } cases[] = {
      {"an entry leading out", hostile("Blue.ssf", {"../../../escaped.txt", "owned"})},
      {"an absolute entry", hostile("Blue.ssf", {"/tmp/escaped.txt", "owned"})},
      {"a link", hostile("Blue.ssf", {"passwd", "/etc/passwd", 0120777u})},
      {"no skin.ini", packages() / "Text.ssf"},
      {"a damaged archive", packages() / "Damaged.ssf"},
      {"the installed skin itself", skins_ / "Blue.ssf"},
      {"a package inside the skin folder", skins_ / "Inside.ssf"},
      {"a name with a control character", packages() / "\x01.ssf"},
      {"a name with nothing before the extension", packages() / ".ssf"},
      {"a missing file", packages() / "Missing.ssf"},
  };
  // Taken once every input exists; each case must leave the tree exactly as it was, which also
  // rules out leftover temporary folders inside the scratch folder.
  const std::set<std::string> before = tree();
  for (const auto& failure : cases) {
    std::string why;
    // An empty returned path is how install_skin reports failure, and the reason must then be
    // filled in.
    EXPECT_TRUE(skinpane::install_skin(failure.archive, skins_, &why).empty()) << failure.what;
    EXPECT_FALSE(why.empty()) << failure.what;
    EXPECT_EQ(tree(), before) << failure.what;
    EXPECT_EQ(read_bytes(skins_ / "Blue.ssf/skin.ini"), installed_ini) << failure.what;
  }
  // Only a file there with the "owned" content fails the check, so an unrelated /tmp/escaped.txt
  // does not.
  EXPECT_FALSE(fs::exists("/tmp/escaped.txt") && read_bytes("/tmp/escaped.txt") == "owned");
}

TEST_F(SkinLibraryTest, TheListTakesSkinFoldersAtAnyDepthAndPassesOverTheRest) {
  install(package("Blue.ssf"));
  // A .ssf folder without skin.ini is not listed.
  fs::create_directories(skins_ / "Broken.ssf");  // no skin.ini
  // A skin.ini under a name without the skin extension is not listed either.
  kepskin::fixture::write_skin_ini(skins_ / "notes", "[General]\nskin_name=Not listed\n");
  fs::create_directories(skins_ / "group");
  // Moved into a subfolder, so the listing must look below the top level.
  fs::rename(install(package("Deep.ssf")), skins_ / "group/Deep.ssf");
  // A link to a listed skin is not listed a second time.
  fs::create_symlink(skins_ / "Blue.ssf", skins_ / "Link.ssf");
  // A name starting with a dot is passed over.
  fs::rename(install(package("Hidden.ssf")), skins_ / ".Hidden.ssf");

  std::vector<fs::path> listed;
  for (const SkinRecord& skin : list()) listed.push_back(skin.path);
  EXPECT_EQ(listed, (std::vector<fs::path>{skins_ / "Blue.ssf", skins_ / "group/Deep.ssf"}));
  // A skin folder that doesn't exist gives an empty list rather than an error.
  EXPECT_TRUE(skinpane::load_skins(temp_.path() / "missing", view_).empty());
}

// The cases show names_skin ignoring a trailing slash, doubled slashes and "." parts, while any
// difference in letter case, or a missing extension, names another skin.
TEST(SkinPathTest, TheSettingNamesASkinAsTheFileSystemComparesNames) {
  // Path first, then name, author, version and date, all left empty here.
  const SkinRecord skin{"/home/u/Library/KEP/Skins/Blue.ssf", "", "", "", ""};
  const struct {
    const char* setting;
    bool names;
  } cases[] = {
      {"/home/u/Library/KEP/Skins/Blue.ssf", true},
      {"/home/u/Library/KEP/Skins/Blue.ssf/", true},
      {"/home/u/Library/KEP//Skins/./Blue.ssf", true},
      {"/home/u/Library/KEP/Skins/blue.ssf", false},
      {"/home/u/Library/KEP/Skins/BLUE.SSF", false},
      {"/home/u/Library/KEP/Skins/Blue", false},
      {"", false},
  };
  for (const auto& test : cases) EXPECT_EQ(skinpane::names_skin(skin, test.setting), test.names) << test.setting;
}

// "/a/Blue.SSF" is taken, so case doesn't matter, and "/a/ssf" is taken too; only the ending of
// the name counts, so ".ssf.txt" and ".zip" are refused.
TEST(SkinPackageNameTest, OnlyNamesEndingInTheSkinExtensionAreInstalled) {
  const struct {
    const char* name;
    bool taken;
  } cases[] = {{"/a/Blue.ssf", true}, {"/a/Blue.zip", false}, {"/a/ssf", true}, {"/a/Blue.SSF", true},
               {"/a/Blue.ssf.txt", false}, {"/a/notes", false}};
  for (const auto& test : cases) EXPECT_EQ(skinpane::is_skin_package_name(test.name), test.taken) << test.name;
}

}  // namespace
}  // namespace skinpane_test
