/*
 * Exercises importDaruzCellFile against a scratch Dictionary folder holding one installed
 * dictionary, words.scel, whose files the fixture snapshots in SetUp so tests can check that the
 * installed folder was left byte for byte unchanged. Each import builds into the staging folder
 * __new__words.scel beside the installed one, guarded by the lock file .words.scel. The tests
 * cover a full import, replacing a stale staging folder, a failed export whose lock the next build
 * takes over, a lock held by another descriptor, a file that does not load, refused names, and the
 * removal of abandoned ..build. folders. The last test checks BuildLock on its own: one holder at
 * a time, removal of its file, and refusal of a symbolic link in its place.
 */
#include "celldict/update/staged_import.h"

#include <fcntl.h>

#include "celldict/update/build_lock.h"
#include "update_test_support.h"

namespace {

using namespace update_test;
using celldict::update::importDaruzCellFile;
using celldict::update::ImportResult;
using Status = ImportResult::Status;

// Set 100 above the version that install writes by default ("1262304000"), so the staged
// version.info can be told apart from the installed one.
constexpr std::int32_t kNewVersion = 1262304100;

class StagedImportTest : public ::testing::Test {
 protected:
  // Runs before each test, so each test starts with a fresh installed words.scel of uid 1234 and a
  // snapshot for expect_installed_untouched to compare against.
  void SetUp() override {
    installed_ = install(dictionaries(), "words.scel", "1234");
    installed_before_ = files_of(installed_);
  }
  fs::path dictionaries() const { return scratch_.path() / "Dictionary"; }
  // The staging folder takes the __new__ prefix and the lock file a leading dot; both sit in the
  // Dictionary folder beside the installed dictionary.
  fs::path staging() const { return dictionaries() / "__new__words.scel"; }
  fs::path lock_file() const { return dictionaries() / ".words.scel"; }
  fs::path download(const std::string& bytes) {
    // Each call writes a new numbered file (download1, download2, ...), so a path a test still
    // holds is never overwritten by a later download.
    const fs::path path = scratch_.path() / ("download" + std::to_string(++downloads_));
    write_file(path, bytes);
    return path;
  }
  fs::path good_download() { return download(cell_dict_bytes(cell_dict("1234", kNewVersion))); }
  // The body cut short: the header loads, the export fails.
  fs::path broken_download() {
    // The test relies on this length being enough for the load to report its two samples, as the
    // failed-build test checks, but not enough for the export.
    return download(cell_dict_bytes(cell_dict("1234", kNewVersion)).substr(0, 0x1540 + 6));
  }
  static std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      // Only entries directly in the folder are read, with no recursion; the map's ordering makes
      // the comparison independent of the directory's listing order.
      files[entry.path().filename()] = read_file(entry.path());
    }
    return files;
  }
  void expect_installed_untouched() const { EXPECT_EQ(files_of(installed_), installed_before_); }

  // log_ captures from the fixture's construction to its destruction, so log_.all() shows every
  // update log line a test produced.
  TempDir scratch_;
  LogLines log_;
  fs::path installed_;
  std::map<std::string, std::string> installed_before_;
  // Counter behind download's numbered file names.
  int downloads_ = 0;
};

// Listing only these two names shows that neither the lock file nor a private build folder
// outlives a successful import.
TEST_F(StagedImportTest, ACompleteStagingFolderAndNoLockLeft) {
  const ImportResult result = importDaruzCellFile(dictionaries(), good_download(), "words.scel");
  ASSERT_EQ(result.status, Status::Imported) << log_.all();
  EXPECT_EQ(result.samples, (std::vector<std::string>{"中国", "你好"}));
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"__new__words.scel", "words.scel"}));
  for (const char* file : {"dict.db", "dict_idx.db", "dict.info"}) EXPECT_TRUE(fs::exists(staging() / file)) << file;
  EXPECT_EQ(read_file(staging() / "uid.info"), "1234");
  EXPECT_EQ(read_file(staging() / "version.info"), std::to_string(kNewVersion));
  // TOTAL_COUNT 2 matches the two words cell_dict writes; the installed dict.info says 1.
  EXPECT_NE(read_file(staging() / "dict.info").find("TOTAL_COUNT\t2\n"), std::string::npos);
  expect_installed_untouched();
  EXPECT_TRUE(log_.has("Import done..."));
}

TEST_F(StagedImportTest, ANewImportReplacesAStagingFolderNotSwappedInYet) {
  // The staging folder did not exist after SetUp, so this creates it, holding a stray file from an
  // import that was never swapped in.
  write_file(staging() / "stale", "from an earlier import");
  ASSERT_TRUE(importDaruzCellFile(dictionaries(), good_download(), "words.scel").imported());
  // The earlier staging folder is replaced, not merged into: the stray file is gone while the new
  // build's dict.info is present.
  EXPECT_FALSE(fs::exists(staging() / "stale"));
  EXPECT_TRUE(fs::exists(staging() / "dict.info"));
}

TEST_F(StagedImportTest, AFailedBuildStagesNothingAndLeavesItsLockWhichTheNextBuildTakesOver) {
  // A staging folder from an earlier import, which the failed build must leave as it is.
  write_file(staging() / "dict.info", "an earlier complete import");
  const ImportResult failed = importDaruzCellFile(dictionaries(), broken_download(), "words.scel");
  EXPECT_EQ(failed.status, Status::ExportFailed);
  // The samples are read before the export fails, so a failed import still reports both words.
  EXPECT_EQ(failed.samples.size(), 2u);
  EXPECT_TRUE(log_.has("Export '")) << log_.all();
  // The earlier staging folder as it was, no private folder left, the lock file kept.
  EXPECT_EQ(read_file(staging() / "dict.info"), "an earlier complete import");
  // No ..build. folder is listed, so the failed build removed its own work folder but kept the
  // lock file.
  EXPECT_EQ(names_in(dictionaries()),
            (std::vector<std::string>{".words.scel", "__new__words.scel", "words.scel"}));
  // The lock file holds the single byte X that BuildLock::acquire writes.
  EXPECT_EQ(read_file(lock_file()), "X");
  expect_installed_untouched();

  // The next import takes over the leftover lock, builds, replaces the staging folder with the new
  // version, and removes the lock file when it is done.
  ASSERT_EQ(importDaruzCellFile(dictionaries(), good_download(), "words.scel").status, Status::Imported)
      << log_.all();
  EXPECT_FALSE(fs::exists(lock_file()));
  EXPECT_EQ(read_file(staging() / "version.info"), std::to_string(kNewVersion));
}

TEST_F(StagedImportTest, ALockHeldByAnotherBuilderLeavesEverythingAsItIs) {
  {
    // Stands for another builder: the lock file exists and HeldLock keeps an exclusive flock on it
    // until the end of this block.
    write_file(lock_file(), "X");
    HeldLock other(lock_file());
    const ImportResult result = importDaruzCellFile(dictionaries(), good_download(), "words.scel");
    EXPECT_EQ(result.status, Status::Busy);
    EXPECT_TRUE(log_.has("is being rebuilt by another builder")) << log_.all();
    // Busy creates no staging folder and leaves the lock file in place, since it belongs to the
    // other holder.
    EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{".words.scel", "words.scel"}));
    expect_installed_untouched();
  }
  // Released, the next build goes ahead.
  EXPECT_TRUE(importDaruzCellFile(dictionaries(), good_download(), "words.scel").imported());
  // The lock file is gone after the successful build, even though it existed before that build
  // started.
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"__new__words.scel", "words.scel"}));
}

TEST_F(StagedImportTest, AFileThatIsNoCellDictionaryTouchesNothing) {
  // Loading fails before any lock or staging folder is created, so only the installed folder is
  // listed afterwards.
  const ImportResult result = importDaruzCellFile(dictionaries(), download("not a cell dictionary"), "words.scel");
  EXPECT_EQ(result.status, Status::LoadFailed);
  // load_status carries the loader's nonzero code alongside the LoadFailed status.
  EXPECT_NE(result.load_status, 0);
  EXPECT_TRUE(log_.has("Load scel database from '")) << log_.all();
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"words.scel"}));
}

TEST_F(StagedImportTest, NamesThatCannotBeADictionarysAreRefused) {
  // Empty, dot and dot-dot names, hidden names, names carrying the staging prefix in either case,
  // and names with a path separator are each refused before anything is written.
  for (const char* name : {"", ".", "..", ".hidden", "__new__words.scel", "__NEW__x", "a/b"}) {
    EXPECT_EQ(importDaruzCellFile(dictionaries(), good_download(), name).status, Status::Refused) << name;
  }
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"words.scel"}));
}

TEST_F(StagedImportTest, AbandonedBuildFoldersAreRemovedOnlyWhenNobodyHoldsThem) {
  // Two abandoned build folders; only live01 is held, through a read-only directory descriptor
  // with an flock, as a running build would hold it.
  write_file(dictionaries() / "..build.dead01" / "dict.db", "partial");
  write_file(dictionaries() / "..build.live01" / "dict.db", "partial");
  write_file(lock_file(), "X");
  HeldLock live(dictionaries() / "..build.live01", O_RDONLY | O_DIRECTORY);
  // The return value is the number of folders removed: one here, dead01, while the held live01 and
  // the lock file stay.
  EXPECT_EQ(celldict::update::remove_abandoned_builds(dictionaries()), 1);
  EXPECT_EQ(names_in(dictionaries()),
            (std::vector<std::string>{"..build.live01", ".words.scel", "words.scel"}));
}

// acquire reports its outcome through the pointer and returns a handle that tests true only when
// the lock was taken.
TEST(BuildLock, TakenOnceAtATimeAndRemovedWhenDone) {
  TempDir folder;
  const fs::path path = folder / ".a.scel";
  using celldict::update::BuildLock;
  BuildLock::Outcome outcome;
  std::error_code error;
  auto first = BuildLock::acquire(path, &outcome, error);
  ASSERT_TRUE(first);
  EXPECT_EQ(outcome, BuildLock::Outcome::Acquired);
  EXPECT_EQ(read_file(path), "X");
  // Another open file, as another thread or process has, is refused.
  EXPECT_FALSE(BuildLock::acquire(path, &outcome, error));
  EXPECT_EQ(outcome, BuildLock::Outcome::Busy);
  // remove_file deletes the lock file while the handle is still held; reset then releases the
  // handle, leaving the path free for the link below.
  EXPECT_TRUE(first->remove_file(error));
  EXPECT_FALSE(fs::exists(path));
  first.reset();
  // A link in the lock file's place is not followed.
  fs::create_symlink(folder / "elsewhere", path);
  EXPECT_FALSE(BuildLock::acquire(path, &outcome, error));
  // A link makes acquire report Failed rather than Busy, and the link's target is not created
  // through it.
  EXPECT_EQ(outcome, BuildLock::Outcome::Failed);
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

}  // namespace
