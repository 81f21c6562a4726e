/*
 * Tests the skin package installer against real zip archives written into a private scratch folder
 * for each test. A good package lands under the skins folder with fixed modes. A package is
 * refused, with nothing left behind, when it has no skin.ini at the right depth, unsafe or
 * control-character names, special file types, oversized or misdeclared entries, or damaged bytes.
 * Each test builds archives through package(), runs install_skin_package, installSkinFile or
 * extractSkinFile, and then compares tree() with the exact set of paths expected. Further tests
 * cover how a skin name comes from a package file name and where the skins folder lives under
 * HOME.
 */
#include "candidatewindow/skin/skin_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CoreSource/base/datafolder.h"
#include "candidatewindow/skin/tests/zip_fixture.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using kepskin::testing::read_bytes;
using kepskin::testing::write_zip;
using kepskin::testing::ZipEntry;

namespace {

class SkinPackageTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX of the pattern in place, so it needs the writable buffer from
  // data(). The target "Skins" and the archive folder "packages" are kept apart so that tree() can
  // skip the archives.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "skin-package-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    skins_ = scratch_ / "Skins";
    fs::create_directories(skins_);
    fs::create_directories(scratch_ / "packages");
  }
  // Removing the whole scratch folder, installed skins included, keeps one test's output out of
  // the next test's tree().
  void TearDown() override { fs::remove_all(scratch_); }

  // Reusing a file_name overwrites the earlier archive at that path, which the loops below rely on
  // to rebuild "Evil.ssf" or "Ctl.ssf" for every case.
  fs::path package(const std::string& file_name, const std::vector<ZipEntry>& entries) {
    fs::path path = scratch_ / "packages" / file_name;
    write_zip(path, entries);
    return path;
  }

  // Every path under the scratch folder except the packages themselves.
  std::set<std::string> tree() const {
    std::set<std::string> paths;
    // The recursive walk yields folders as well as files, so the expected sets must also list
    // folders such as "Skins/Blue/pics".
    for (const auto& item : fs::recursive_directory_iterator(scratch_)) {
      std::string relative = fs::relative(item.path(), scratch_).string();
      // rfind with position 0 is a prefix test: "packages/Blue.ssf" is skipped, while "Skins/Blue"
      // is kept.
      if (relative.rfind("packages", 0) != 0) paths.insert(relative);
    }
    return paths;
  }

  fs::path scratch_;
  fs::path skins_;
};

// lstat reports a link's own mode rather than its target's, and the 07777 mask drops the file-type
// bits, so a folder compares equal to plain 0755.
mode_t permissions_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

const ZipEntry kIni{"skin.ini", "[scheme_h1]\npic=bg.png\n"};
// The picture's bytes start with the eight-byte PNG signature, followed by filler.
const ZipEntry kPicture{"bg.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels"};

TEST_F(SkinPackageTest, GoodPackageInstallsItsFilesWithFixedModes) {
  const fs::path archive = package("Blue.ssf", {kIni, {"pics/"}, {"pics/a.png", "A"}, kPicture});
  // Under umask 077, a mode requested as 0755 would come out as 0700, so the later expectations
  // show that the installer sets modes itself. The old mask is restored right after the call.
  const mode_t saved_umask = ::umask(077);  // the modes must not depend on the caller's umask
  std::string error;
  auto installed = kepskin::install_skin_package(archive, skins_, error);
  ::umask(saved_umask);

  ASSERT_TRUE(installed) << error;
  // The skin's folder is named after the package file with its .ssf suffix removed.
  EXPECT_EQ(*installed, skins_ / "Blue");
  EXPECT_EQ(read_bytes(skins_ / "Blue/skin.ini"), kIni.data);
  EXPECT_EQ(read_bytes(skins_ / "Blue/bg.png"), kPicture.data);
  EXPECT_EQ(read_bytes(skins_ / "Blue/pics/a.png"), "A");
  EXPECT_EQ(permissions_of(skins_ / "Blue"), 0755u);
  EXPECT_EQ(permissions_of(skins_ / "Blue/pics"), 0755u);
  EXPECT_EQ(permissions_of(skins_ / "Blue/skin.ini"), 0644u);
  EXPECT_EQ(permissions_of(skins_ / "Blue/pics/a.png"), 0644u);
  // The exact tree shows that nothing else was created beside the skin, and that the folder entry
  // "pics/" became a folder.
  EXPECT_EQ(tree(), (std::set<std::string>{"Skins", "Skins/Blue", "Skins/Blue/skin.ini", "Skins/Blue/bg.png",
                                           "Skins/Blue/pics", "Skins/Blue/pics/a.png"}));
}

TEST_F(SkinPackageTest, OneTopLevelFolderIsDroppedFromEveryPath) {
  // Every entry sits under "Red Skin/". That folder is stripped, and the skin takes its name "Red"
  // from the archive's file name, so img/bg.png keeps its place relative to skin.ini.
  const fs::path archive =
      package("Red.ssf", {{"Red Skin/"}, {"Red Skin/skin.ini", kIni.data}, {"Red Skin/img/bg.png", "P"}});
  std::string error;
  ASSERT_TRUE(kepskin::install_skin_package(archive, skins_, error)) << error;
  EXPECT_EQ(tree(), (std::set<std::string>{"Skins", "Skins/Red", "Skins/Red/skin.ini", "Skins/Red/img",
                                           "Skins/Red/img/bg.png"}));
}

TEST_F(SkinPackageTest, PackageWithoutDescriptionIsNoSkin) {
  // In each case skin.ini is neither at the top nor directly under a single top-level folder. The
  // last case holds only an empty folder.
  const std::vector<std::vector<ZipEntry>> cases = {
      {kPicture},
      {{"a/skin.ini", "x"}, {"b/bg.png", "y"}},  // two top-level folders
      {{"a/skin.ini", "x"}, {"bg.png", "y"}},    // a file beside the folder
      {{"a/b/skin.ini", "x"}},                   // too deep
      {{"a/"}},
  };
  for (const auto& entries : cases) {
    const fs::path archive = package("None.ssf", entries);
    std::string error;
    EXPECT_FALSE(kepskin::install_skin_package(archive, skins_, error)) << entries.front().name;
    // Each refusal's message names the missing skin.ini, whatever shape the archive had.
    EXPECT_NE(error.find("skin.ini"), std::string::npos) << error;
    EXPECT_EQ(tree(), std::set<std::string>{"Skins"}) << entries.front().name;
  }
}

TEST_F(SkinPackageTest, HostileEntriesRefuseTheWholePackage) {
  struct Case {
    const char* what;
    ZipEntry entry;
  };
  // The cases cover escapes through "/" and through backslash separators, an absolute path, a link
  // and the other special file kinds (given by the mode's type bits), and a path that would need
  // the file pics/a.png to be a folder.
  const std::vector<Case> cases = {
      {"parent", {"../x", "owned"}},
      {"absolute", {"/etc/x", "owned"}},
      {"nested parent", {"a/../../x", "owned"}},
      {"backslash parent", {"..\\x", "owned"}},
      {"backslash nested", {"a\\..\\..\\x", "owned"}},
      {"symbolic link", {"link", "/etc/passwd", S_IFLNK | 0777}},
      {"fifo", {"pipe", "", S_IFIFO | 0644}},
      {"character device", {"tty", "", S_IFCHR | 0644}},
      {"block device", {"disk", "", S_IFBLK | 0644}},
      {"socket", {"sock", "", S_IFSOCK | 0644}},
      {"file clashing with a folder", {"pics/a.png/b", "x"}},
  };
  for (const Case& test : cases) {
    // Good entries come first, so a lazy check would already have written them.
    const fs::path archive = package("Evil.ssf", {kIni, kPicture, {"pics/a.png", "A"}, test.entry});
    std::string error;
    EXPECT_FALSE(kepskin::install_skin_package(archive, skins_, error)) << test.what;
    EXPECT_FALSE(error.empty()) << test.what;
    // Even the good entries placed before the bad one must not remain, so the whole package counts
    // as refused.
    EXPECT_EQ(tree(), std::set<std::string>{"Skins"}) << test.what;
  }
}

TEST_F(SkinPackageTest, NamesWithControlCharactersRefuseTheWholePackage) {
  // A name in GB 18030 that decodes to U+0085 (next line), a C1 control character.
  const auto gb_next_line = platform::text::from_utf8("bg\xC2\x85.png", platform::text::Encoding::Gb18030);
  ASSERT_TRUE(gb_next_line);
  ZipEntry gb_entry{*gb_next_line, "P"};
  struct Case {
    const char* what;
    ZipEntry entry;
  };
  const std::vector<Case> cases = {
      {"line end", {"bg\n.png", "P"}},
      {"carriage return", {"bg\r.png", "P"}},
      {"tab", {"bg\t.png", "P"}},
      {"escape", {"\x1b[31mbg.png", "P"}},
      {"bell", {"bg\x07.png", "P"}},
      {"delete", {"bg\x7f.png", "P"}},
      {"C1 introducer", {"bg\xC2\x9B" "2J.png", "P"}},
      {"in a folder's name", {"pics\x1b/a.png", "P"}},
      {"a folder entry", {"pics\n/"}},
      {"C1 from GB 18030", gb_entry},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // libzip flags a name as UTF-8 only without C0 controls other than line ends and tabs;
    // the others, and names that are no UTF-8 at all, are stored unflagged, as their bytes.
    ZipEntry entry = test.entry;
    // Tab, line feed and carriage return are missing from the list. So "bg\n.png" is stored
    // flagged as UTF-8, while "\x1b[31mbg.png", or a name that is not UTF-8, is marked raw, as
    // libzip would store it.
    entry.raw_name = !platform::text::is_valid_utf8(entry.name) ||
                     entry.name.find_first_of("\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13"
                                              "\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f") != std::string::npos;
    // Good entries come first, so a lazy check would already have written them.
    const fs::path archive = package("Ctl.ssf", {kIni, kPicture, entry});
    std::string error;
    EXPECT_FALSE(kepskin::install_skin_package(archive, skins_, error));
    EXPECT_NE(error.find("control character"), std::string::npos) << error;
    // The message names the entry without the character itself.
    EXPECT_EQ(error.find_first_of("\n\r\t\x1b\x07\x7f"), std::string::npos) << error;
    // 0xC2 is the UTF-8 lead byte of the C1 characters used here, so its absence shows that no C1
    // character was copied into the message.
    EXPECT_EQ(error.find("\xC2"), std::string::npos) << error;
    EXPECT_EQ(tree(), std::set<std::string>{"Skins"});
    std::string message;
    // extractSkinFile applies the same name check, returns kPackageRefused and creates no
    // destination.
    EXPECT_EQ(kepskin::extractSkinFile(archive.string(), (scratch_ / "x").string(), message),
              kepskin::kPackageRefused);
    EXPECT_FALSE(fs::exists(scratch_ / "x"));
  }
  // A no-break space (U+00A0) sits just past the C1 range and is an ordinary character.
  std::string error;
  // U+00A0 is encoded as C2 A0, just past the C1 range of C2 80 to C2 9F, and is installed under
  // exactly that name.
  EXPECT_TRUE(kepskin::install_skin_package(package("Nbsp.ssf", {kIni, {"bg\xC2\xA0.png", "P"}}), skins_, error))
      << error;
  EXPECT_EQ(read_bytes(skins_ / "Nbsp" / "bg\xC2\xA0.png"), "P");
}

TEST_F(SkinPackageTest, BoundsOnEntriesAndSizes) {
  std::vector<ZipEntry> many = {kIni};
  // With kIni, the archive holds 4097 entries, and the refusal's message quotes 4096.
  for (int i = 0; i < 4096; ++i) many.push_back({"f" + std::to_string(i), ""});
  const fs::path crowded = package("Many.ssf", many);
  std::string error;
  EXPECT_FALSE(kepskin::install_skin_package(crowded, skins_, error));
  EXPECT_NE(error.find("4096"), std::string::npos) << error;
  EXPECT_EQ(tree(), std::set<std::string>{"Skins"});

  // These limits are passed as the fourth argument and replace the defaults for the loop below
  // only.
  kepskin::PackageLimits limits;
  limits.max_entry_bytes = 100;
  limits.max_total_bytes = 250;
  const std::string hundred(100, 'x');
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    bool installs;
  };
  // A 100-byte entry equals max_entry_bytes and is allowed, and 101 bytes is not. Three 100-byte
  // entries make 300, which is over 250 even before skin.ini's 23 bytes are counted.
  const std::vector<Case> cases = {
      {"entry at the bound", {kIni, {"a", hundred}}, true},
      {"entry over the bound", {kIni, {"a", hundred + "x"}}, false},
      {"total over the bound", {kIni, {"a", hundred}, {"b", hundred}, {"c", hundred}}, false},
  };
  for (const Case& test : cases) {
    // Removes what the previous case installed, so that the existence checks reflect only this
    // case.
    fs::remove_all(skins_ / "Sized");
    const fs::path archive = package("Sized.ssf", test.entries);
    error.clear();
    EXPECT_EQ(kepskin::install_skin_package(archive, skins_, error, limits).has_value(), test.installs)
        << test.what << ": " << error;
    EXPECT_EQ(fs::exists(skins_ / "Sized"), test.installs) << test.what;
    EXPECT_EQ(fs::exists(skins_ / "Sized/a"), test.installs) << test.what;
  }
}

TEST_F(SkinPackageTest, DeclaredSizesThatLieAreRefused) {
  // Holds 1000 bytes but declares 10: reading must stop, not trust the data.
  const fs::path understated = package("Lie.ssf", {kIni, {"bg.png", std::string(1000, 'p'), {}, true}});
  // The entry really holds 1000 bytes while its header claims 10. The expected message quotes the
  // declared 10 bytes.
  kepskin::testing::patch_declared_size(understated, "bg.png", 10);
  // Declares more than an entry may hold: refused before anything is read.
  const fs::path overstated = package("Huge.ssf", {kIni, {"bg.png", std::string(1000, 'p'), {}, true}});
  // (32u << 20) + 1 is 33,554,433, one byte past 32 MiB. This declared size alone must cause the
  // refusal.
  kepskin::testing::patch_declared_size(overstated, "bg.png", (32u << 20) + 1);

  const std::vector<std::pair<fs::path, std::string>> cases = {{understated, "more than the 10 bytes"},
                                                                 {overstated, "larger than"}};
  for (const auto& [archive, reason] : cases) {
    std::string error;
    EXPECT_FALSE(kepskin::install_skin_package(archive, skins_, error)) << archive;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_EQ(tree(), std::set<std::string>{"Skins"}) << archive;
  }
}

TEST_F(SkinPackageTest, ReinstallReplacesAndAFailedOneKeepsTheOld) {
  std::string error;
  ASSERT_TRUE(kepskin::install_skin_package(package("Blue.ssf", {{"skin.ini", "v1"}, {"old.png", "o"}}), skins_, error))
      << error;
  ASSERT_TRUE(kepskin::install_skin_package(package("Blue.ssf", {{"skin.ini", "v2"}}), skins_, error)) << error;
  EXPECT_EQ(read_bytes(skins_ / "Blue/skin.ini"), "v2");
  // A reinstall replaces the whole folder: old.png from v1 is gone, not merged.
  EXPECT_EQ(tree(), (std::set<std::string>{"Skins", "Skins/Blue", "Skins/Blue/skin.ini"}));

  const fs::path hostile = package("Blue.ssf", {{"skin.ini", "v3"}, {"../x", "owned"}});
  EXPECT_FALSE(kepskin::install_skin_package(hostile, skins_, error));
  const fs::path damaged = package("Blue.ssf", {{"skin.ini", std::string(5000, 'v')}});
  const std::string bytes = read_bytes(damaged);
  // Keeping only the first half of the archive's bytes makes it unreadable. With the hostile
  // package above, this shows that neither kind of failure touches the installed v2.
  kepskin::testing::write_bytes(damaged, bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(kepskin::install_skin_package(damaged, skins_, error));
  EXPECT_EQ(read_bytes(skins_ / "Blue/skin.ini"), "v2");
  EXPECT_EQ(tree(), (std::set<std::string>{"Skins", "Skins/Blue", "Skins/Blue/skin.ini"}));
}

// A skin installed into a folder the caller names: arranged as a skin, and a package that is no
// skin, is hostile or damaged leaves the installed one as it was.
TEST_F(SkinPackageTest, SkinFileInstallsIntoTheNamedFolderAndKeepsItOnFailure) {
  // The destination is used as given, so the folder keeps its ".ssf" ending.
  const std::string destination = (skins_ / "Blue.ssf").string();
  std::string message;
  // The single top-level folder "blue/" is stripped, so skin.ini lands directly in the
  // destination.
  const fs::path nested = package("Nested.ssf", {{"blue/"}, {"blue/skin.ini", "v1"}, {"blue/bg.png", "B"}});
  ASSERT_EQ(kepskin::installSkinFile(nested.string(), destination, message), kepskin::kPackageInstalled) << message;
  EXPECT_EQ(read_bytes(skins_ / "Blue.ssf/skin.ini"), "v1");
  EXPECT_EQ(read_bytes(skins_ / "Blue.ssf/bg.png"), "B");

  const fs::path damaged = package("Damaged.ssf", {{"skin.ini", std::string(5000, 'v')}});
  const std::string bytes = read_bytes(damaged);
  kepskin::testing::write_bytes(damaged, bytes.substr(0, bytes.size() / 2));
  // Each failing archive maps to its own status: not a skin, refused, or unreadable.
  const struct {
    fs::path archive;
    int status;
  } failures[] = {
      {package("NoSkin.ssf", {{"readme.txt", "not a skin"}}), kepskin::kPackageNotASkin},
      {package("Hostile.ssf", {{"skin.ini", "v2"}, {"../../x", "owned"}}), kepskin::kPackageRefused},
      {damaged, kepskin::kPackageUnreadable},
  };
  for (const auto& failure : failures) {
    EXPECT_EQ(kepskin::installSkinFile(failure.archive.string(), destination, message), failure.status)
        << failure.archive;
    // Every failure fills the message, even when message already holds text from an earlier call.
    EXPECT_FALSE(message.empty()) << failure.archive;
    EXPECT_EQ(read_bytes(skins_ / "Blue.ssf/skin.ini"), "v1") << failure.archive;
    EXPECT_EQ(tree(), (std::set<std::string>{"Skins", "Skins/Blue.ssf", "Skins/Blue.ssf/skin.ini",
                                             "Skins/Blue.ssf/bg.png"}))
        << failure.archive;
  }
}

TEST_F(SkinPackageTest, DamagedArchivesFailCleanly) {
  const fs::path good = package("Good.ssf", {kIni, {"bg.png", std::string(4000, 'q')}});
  const std::string bytes = read_bytes(good);
  // Truncations to nothing, to 10 bytes, to half, and to all but the last 10 bytes must each
  // report kPackageUnreadable and create nothing.
  for (std::size_t keep : {std::size_t{0}, std::size_t{10}, bytes.size() / 2, bytes.size() - 10}) {
    const fs::path damaged = scratch_ / "packages" / "Damaged.ssf";
    kepskin::testing::write_bytes(damaged, bytes.substr(0, keep));
    std::string message;
    EXPECT_EQ(kepskin::extractSkinFile(damaged.string(), (skins_ / "Damaged").string(), message),
              kepskin::kPackageUnreadable)
        << keep;
    EXPECT_FALSE(message.empty()) << keep;
    EXPECT_EQ(tree(), std::set<std::string>{"Skins"}) << keep;
  }
  // A data byte changed in place: the checksum no longer matches.
  const fs::path stored = package("Flip.ssf", {kIni, {"bg.png", std::string(4000, 'q'), {}, true}});
  std::string flipped = read_bytes(stored);
  // The first run of 100 'q's is found only because bg.png's bytes lie in the archive as written.
  // The byte 50 places into that run is changed, so the data no longer matches the recorded
  // checksum.
  flipped[flipped.find(std::string(100, 'q')) + 50] = 'Q';
  kepskin::testing::write_bytes(stored, flipped);
  std::string message;
  EXPECT_EQ(kepskin::extractSkinFile(stored.string(), (skins_ / "Flip").string(), message), kepskin::kPackageUnreadable);
  EXPECT_EQ(tree(), std::set<std::string>{"Skins"});
}

TEST_F(SkinPackageTest, ExtractUnpacksAsIsAndReportsRefusals) {
  // extractSkinFile needs no skin.ini and keeps "top/" as it is, returning 0 on success.
  const fs::path archive = package("Plain.ssf", {{"top/"}, {"top/readme", "r"}, {"note", "n"}});
  std::string message;
  ASSERT_EQ(kepskin::extractSkinFile(archive.string(), (skins_ / "Plain").string(), message), 0) << message;
  EXPECT_EQ(read_bytes(skins_ / "Plain/top/readme"), "r");
  EXPECT_EQ(read_bytes(skins_ / "Plain/note"), "n");

  // One link entry refuses the whole archive, even after a good file, and the message mentions the
  // link.
  const fs::path link = package("Link.ssf", {{"note", "n"}, {"l", "/", S_IFLNK | 0777}});
  EXPECT_EQ(kepskin::extractSkinFile(link.string(), (skins_ / "Link").string(), message), kepskin::kPackageRefused);
  EXPECT_NE(message.find("link"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(skins_ / "Link"));

  // A missing archive counts as unreadable. A destination whose parent folders do not exist gets
  // its own status.
  EXPECT_EQ(kepskin::extractSkinFile((scratch_ / "missing.ssf").string(), (skins_ / "Missing").string(), message),
            kepskin::kPackageUnreadable);
  EXPECT_EQ(kepskin::extractSkinFile(archive.string(), (scratch_ / "no/such/parent/x").string(), message),
            kepskin::kPackageDestinationFailed);
}

TEST_F(SkinPackageTest, NamesInGb18030AreStoredAsUtf8) {
  const std::string utf8 = "\xE8\x83\x8C\xE6\x99\xAF.png";  // 背景.png
  const auto gb = platform::text::from_utf8(utf8, platform::text::Encoding::Gb18030);
  ASSERT_TRUE(gb);
  // Makes sure that the GB 18030 bytes differ from UTF-8, so that the test really needs a
  // conversion.
  ASSERT_NE(*gb, utf8);
  ZipEntry picture{*gb, "P"};
  picture.raw_name = true;
  std::string error;
  ASSERT_TRUE(kepskin::install_skin_package(package("Gb.ssf", {kIni, picture}), skins_, error)) << error;
  EXPECT_EQ(read_bytes(skins_ / "Gb" / utf8), "P");
}

TEST(SkinNameTest, NameComesFromThePackageFileName) {
  struct Case {
    const char* archive;
    std::optional<std::string> name;
  };
  // Only one trailing .ssf is removed, in any letter case ("x.ssf.ssf" gives "x.ssf"), and other
  // endings stay ("a.zip"). Names that are empty or start with a dot, and names with C0, DEL or C1
  // characters, give no name. A no-break space is allowed.
  const std::vector<Case> cases = {
      {"Blue.ssf", "Blue"},       {"/p/Blue.SSF", "Blue"}, {"dir/x.y.ssf", "x.y"}, {"plain", "plain"},
      {"a.zip", "a.zip"},         {".ssf", std::nullopt},  {"..ssf", std::nullopt}, {"...ssf", std::nullopt},
      {".hidden.ssf", std::nullopt}, {"dir/", std::nullopt}, {"..", std::nullopt},
      {"x.ssf.ssf", "x.ssf"},
      {"a\nb.ssf", std::nullopt}, {"\x1b[31mRed.ssf", std::nullopt}, {"Red\x7f.ssf", std::nullopt},
      {"Red\xC2\x9B.ssf", std::nullopt}, {"Red\xC2\xA0.ssf", "Red\xC2\xA0"},
  };
  for (const Case& test : cases) EXPECT_EQ(kepskin::skin_name_for_package(test.archive), test.name) << test.archive;
  // The bound applies to the name left after stripping: 255 letters are accepted and 256 are not.
  EXPECT_FALSE(kepskin::skin_name_for_package(std::string(256, 'n') + ".ssf"));
  EXPECT_EQ(kepskin::skin_name_for_package(std::string(255, 'n') + ".ssf"), std::string(255, 'n'));
}

TEST(SkinsFolderTest, LivesInTheDataFolderAndIsCreated) {
  std::string pattern = (fs::temp_directory_path() / "skin-home-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  const char* old = std::getenv("HOME");
  const std::string saved = old ? old : "";

  ::setenv("HOME", home.c_str(), 1);
  // Clears the data folder that was cached from the previous HOME, so that the new HOME is read.
  ime_datafolder_reset_for_testing();
  std::string error;
  auto folder = kepskin::skins_folder(error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(*folder, home / "Library/KEP/Skins");
  EXPECT_TRUE(fs::is_directory(*folder));
  EXPECT_EQ(permissions_of(*folder), 0755u);
  // The skins folder is 0755, while the data folder above it is 0700.
  EXPECT_EQ(permissions_of(home / "Library/KEP"), 0700u);

  ::setenv("HOME", "relative/home", 1);
  ime_datafolder_reset_for_testing();
  // A relative HOME yields no folder and an error message.
  EXPECT_FALSE(kepskin::skins_folder(error));
  EXPECT_FALSE(error.empty());

  // Restores HOME, unsetting it if it was unset before, and resets the cache again, so later tests
  // see the real data folder.
  if (old) ::setenv("HOME", saved.c_str(), 1); else ::unsetenv("HOME");
  ime_datafolder_reset_for_testing();
  fs::remove_all(home);
}

}  // namespace
