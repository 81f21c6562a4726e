// A dictionary deleted while an update of it is built stays deleted: the delete waits for the
// build's lock and removes what the build staged, and a build finds a dictionary deleted
// before or during it gone and stages nothing the server would swap in as the dictionary back.
#include "celldict/update/dictionary_removal.h"

#include <atomic>
#include <optional>
#include <thread>

#include "celldict/update/staged_import.h"
#include "update_test_support.h"

namespace {

using namespace update_test;
using namespace std::chrono_literals;
using celldict::update::importDaruzCellFile;
using celldict::update::ImportMoment;
using celldict::update::ImportResult;
using celldict::update::remove_installed_dictionary;
using celldict::update::set_import_observer;
using Status = ImportResult::Status;

constexpr const char* kDeleteWaits = "its delete waits for the build to end";

class DictionaryRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override { installed_ = install(dictionaries(), "words.scel", "1234"); }
  void TearDown() override { set_import_observer({}); }

  fs::path dictionaries() const { return scratch_.path() / "Dictionary"; }
  fs::path staging() const { return dictionaries() / "__new__words.scel"; }
  fs::path lock_file() const { return dictionaries() / ".words.scel"; }
  fs::path download() const {
    const fs::path path = scratch_.path() / "download.scel";
    write_cell_dict(path, cell_dict("1234", 1262304100));
    return path;
  }
  ImportResult import_update() { return importDaruzCellFile(dictionaries(), download(), "words.scel"); }

  TempDir scratch_;
  LogLines log_;
  fs::path installed_;
};

TEST_F(DictionaryRemovalTest, ADeleteDuringAStagedBuildWaitsForItAndLeavesNothing) {
  for (ImportMoment moment : {ImportMoment::LockTaken, ImportMoment::Built, ImportMoment::Staged}) {
    const int at = static_cast<int>(moment);
    install(dictionaries(), "words.scel", "1234");
    const int waits_before = log_.count(kDeleteWaits);
    std::thread deleter;
    std::atomic<bool> delete_ended{false};
    bool deleted = false;
    std::string why;
    // The build pauses at `moment` until the delete has either ended or found the lock held.
    set_import_observer([&](ImportMoment reached, const std::string&) {
      if (reached != moment) return;
      deleter = std::thread([&] {
        deleted = remove_installed_dictionary(installed_, 60s, &why);
        delete_ended = true;
      });
      EXPECT_TRUE(eventually([&] { return delete_ended || log_.count(kDeleteWaits) > waits_before; }));
    });
    const ImportResult result = import_update();
    ASSERT_TRUE(deleter.joinable()) << at;
    deleter.join();
    EXPECT_TRUE(deleted) << at << ": " << why;
    // The delete waited: the build went ahead, and what it staged went with the dictionary.
    EXPECT_EQ(result.status, Status::Imported) << at << "\n" << log_.all();
    EXPECT_TRUE(names_in(dictionaries()).empty()) << at;
  }
}

TEST_F(DictionaryRemovalTest, ADictionaryGoneBeforeOrDuringItsBuildGetsNoStagingFolder) {
  // Removed by the delete before the build took the lock, or by hand (without the lock) while
  // it ran; a staging folder left from an earlier update goes too.
  const std::optional<ImportMoment> moments[] = {std::nullopt, ImportMoment::LockTaken,
                                                 ImportMoment::Built, ImportMoment::Staged};
  for (const std::optional<ImportMoment>& moment : moments) {
    const int at = moment ? static_cast<int>(*moment) : -1;
    install(dictionaries(), "words.scel", "1234");
    if (moment) {
      set_import_observer([&](ImportMoment reached, const std::string&) {
        if (reached == *moment) fs::remove_all(installed_);
      });
    } else {
      std::string why;
      ASSERT_TRUE(remove_installed_dictionary(installed_, 0ms, &why)) << why;
    }
    write_file(staging() / "dict.info", "an earlier update");
    const ImportResult result = import_update();
    set_import_observer({});
    EXPECT_EQ(result.status, Status::Deleted) << at << "\n" << log_.all();
    EXPECT_EQ(result.reason, "The dictionary was deleted.");
    EXPECT_TRUE(names_in(dictionaries()).empty()) << at;
  }
  EXPECT_TRUE(log_.has("'words.scel' was deleted; its update is dropped.")) << log_.all();
}

TEST_F(DictionaryRemovalTest, ADeleteRemovesTheStagedUpdateAndTheLockFileLeftByAFailedBuild) {
  write_file(staging() / "dict.info", "a complete update not swapped in yet");
  write_file(lock_file(), "X");
  write_file(dictionaries() / "other.scel" / "dict.info", "kept");
  std::string why;
  ASSERT_TRUE(remove_installed_dictionary(installed_, 0ms, &why)) << why;
  EXPECT_EQ(names_in(dictionaries()), std::vector<std::string>{"other.scel"});
  EXPECT_FALSE(log_.has(kDeleteWaits));
}

TEST_F(DictionaryRemovalTest, ABuildThatHoldsItsLockTooLongKeepsTheDictionary) {
  HeldLock builder(lock_file());
  std::string why;
  EXPECT_FALSE(remove_installed_dictionary(installed_, 0ms, &why));
  EXPECT_EQ(why, "it is still being rebuilt");
  EXPECT_TRUE(log_.has(kDeleteWaits)) << log_.all();
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{".words.scel", "words.scel"}));
}

}  // namespace
