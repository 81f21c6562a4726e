// The server's start of the engine, its settings reload and its power-off.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "CoreSource/base/config.h"
#include "CoreSource/record/engine_globals.h"
#include "CoreSource/record/qrdb.h"
#include "CoreSource/tables/hzfreq.h"
#include "CoreSource/user/imeuser2.h"
#include "IMKKEP/companions/KEPMessageReceive.h"
#include "IMKKEP/tests/host_engine_fixture.h"
#include "IMKKEP/tests/host_window_fixture.h"
#include "platform/plist.h"

namespace {

namespace fs = std::filesystem;
using host_test::ServerLogCapture;

// The server's shipped resources in the staged root. A new user's default settings must equal the
// file found here.
const fs::path kServerResources =
    fs::path(KEP_STAGED_ROOT) / "Library/Input Methods/IMKKEP.app/Contents/Resources";

// The engine is not started by this fixture, so each test calls IMEInit itself.
class EngineStartTest : public host_test::ServerHome {};

TEST_F(EngineStartTest, StartsOnTheShippedDataAndCopiesTheDefaultSettings) {
  ASSERT_EQ(imkkep::IMEInit(), 0);
  EXPECT_EQ(engine_test::read_file(data_folder() / "imkkep.plist"),
            engine_test::read_file(kServerResources / "imkkep.plist"));
  // The hanzi counters file is created at this full size on a first start. A rebuilt file must
  // reach the same size again.
  EXPECT_EQ(fs::file_size(data_folder() / "hzfreq.db"), 960000u);
  EXPECT_EQ(ime_settings.mode, -1) << "the scheme is chosen at the first activation";
  EXPECT_EQ(imkkep::gServerRun.dict_needs_update, 1) << "dictionaries wait for the first reload";
  EXPECT_EQ(ime_udb_loaded, 0) << "so do the user phrases";
  EXPECT_TRUE(ServerLogCapture::logged("TAV is installed.")) << "the staged root ships the sentence service";
}

// Whatever an earlier run of the engine left, a start begins from the defaults.
TEST_F(EngineStartTest, EveryStartBeginsFromTheDefaults) {
  // Earlier values are planted in the globals first, so the start must overwrite each one.
  // Expected afterwards: page size 6, fill count 1, page-up mask 7, and no application states or
  // current process.
  ime_settings.page_size = 3;
  ime_settings.fill_count = 0;
  ime_settings.fuzzy.l2n = 1;
  std::strcpy(ime_settings.candidate_fcolor, "123456");
  imkkep::gServerRun.pageup_mask = 2;
  imkkep::gServerRun.update_flag = 0;
  imkkep::gServerRun.input_count = 42;
  imkkep::gServerRun.app_state["/Applications/Earlier.app"].roman_mode = 1;
  imkkep::gServerRun.current_process_name = "/Applications/Earlier.app";
  ASSERT_EQ(imkkep::IMEInit(), 0);
  EXPECT_EQ(ime_settings.page_size, 6);
  EXPECT_EQ(ime_settings.fill_count, 1);
  EXPECT_EQ(ime_settings.fuzzy.l2n, 0);
  EXPECT_STREQ(ime_settings.candidate_fcolor, "");
  EXPECT_EQ(imkkep::gServerRun.pageup_mask, 7);
  EXPECT_EQ(imkkep::gServerRun.update_flag, 1);
  EXPECT_EQ(imkkep::gServerRun.input_count, 0);
  EXPECT_TRUE(imkkep::gServerRun.app_state.empty());
  EXPECT_EQ(imkkep::gServerRun.current_process_name, "");
}

// A settings file already in the data folder is read, not replaced by the defaults. PageDownMask,
// which the file lacks, falls back to 7.
TEST_F(EngineStartTest, KeepsTheUsersOwnSettingsFile) {
  fs::create_directories(data_folder());
  // Sets the folder's permissions to owner read, write and search, replacing any other bits.
  fs::permissions(data_folder(), fs::perms::owner_all);
  platform::plist::Dictionary mine;
  mine.set("PageUpMask", 3);
  std::error_code error;
  ASSERT_TRUE(platform::plist::save_atomic(data_folder() / "imkkep.plist", mine, error));
  ASSERT_EQ(imkkep::IMEInit(), 0);
  ASSERT_EQ(imkkep::IMEReload(), 0);
  EXPECT_EQ(imkkep::gServerRun.pageup_mask, 3);
  EXPECT_EQ(imkkep::gServerRun.pagedown_mask, 7) << "a key the file leaves out takes its default";
}

TEST_F(EngineStartTest, LeavesASettingsLinkToNothingAsItIs) {
  fs::create_directories(data_folder());
  fs::permissions(data_folder(), fs::perms::owner_all);
  const fs::path settings = data_folder() / "imkkep.plist";
  // A dangling symbolic link at the settings path. The start must neither overwrite it with the
  // defaults nor create its target, and only logs it.
  fs::create_symlink("moved-away.plist", settings);
  ASSERT_EQ(imkkep::IMEInit(), 0);
  ASSERT_EQ(imkkep::IMEReload(), 0);
  EXPECT_TRUE(fs::is_symlink(settings)) << "no copy took the link's place";
  EXPECT_EQ(fs::read_symlink(settings), "moved-away.plist");
  EXPECT_FALSE(fs::exists(data_folder() / "moved-away.plist")) << "nor was one made behind it";
  EXPECT_TRUE(ServerLogCapture::logged("The settings file '" + settings.string() +
                                       "' is a link to nothing; it is left as it is."));
  EXPECT_EQ(imkkep::gServerRun.pagedown_mask, 7) << "the server types with its defaults";
}

// When user_info is null, hzdb.info is removed before the restart. Otherwise it is overwritten
// with a different text. Both cases must rebuild the counters.
struct HanziVersionCase {
  const char* name;
  const char* user_info;  // nullptr: the user has no hzdb.info
  const char* logged;
};

class HanziDatabaseVersionTest : public host_test::ServerHome,
                                 public ::testing::WithParamInterface<HanziVersionCase> {};

TEST_P(HanziDatabaseVersionTest, ANewHanziDatabaseStartsTheCountersAfresh) {
  ASSERT_EQ(imkkep::IMEInit(), 0);
  // A nonzero counter is written before the stop, so the zero read after the restart shows the
  // counters were started afresh.
  ASSERT_TRUE(ime_hzfreq_write(5, false, 77));
  imkkep::IMEExit();
  // The counters file is shrunk so that its full size after the restart proves it was made again.
  fs::resize_file(data_folder() / "hzfreq.db", 1000);
  if (GetParam().user_info != nullptr) {
    engine_test::write_file(data_folder() / "hzdb.info", GetParam().user_info);
  } else {
    fs::remove(data_folder() / "hzdb.info");
  }

  // Cleared so that only the restart's own log lines are searched.
  ServerLogCapture::lines().clear();
  ASSERT_EQ(imkkep::IMEInit(), 0);
  EXPECT_TRUE(ServerLogCapture::logged(GetParam().logged));
  EXPECT_EQ(fs::file_size(data_folder() / "hzfreq.db"), 960000u);
  EXPECT_EQ(ime_hzfreq_read(5, false), 0u);
  // After the rebuild, the user's hzdb.info equals the shipped one, so the next start finds no
  // change.
  EXPECT_EQ(engine_test::read_file(data_folder() / "hzdb.info"),
            engine_test::read_file(fs::path(KEP_STAGED_ROOT) /
                                   "Library/Components/KEP.component/Contents/Resources/hzdb.info"));
}

// The lambda names each case, so the test output reads Changed or Missing.
INSTANTIATE_TEST_SUITE_P(
    UserInfo, HanziDatabaseVersionTest,
    ::testing::Values(
        HanziVersionCase{"Changed", "an older hanzi database\n",
                         "hzdb.info has updated. Remove the hzfreq.db file..."},
        HanziVersionCase{"Missing", nullptr, "hzdb.info not exists. Remove the hzfreq.db..."}),
    [](const auto& info) { return std::string(info.param.name); });

// A reload compares the settings file's date with the date of the last file read. The same date
// skips loading and keeps the very same dictionary pointer.
TEST_F(EngineStartTest, TheSameSettingsFileIsReadOnce) {
  ASSERT_EQ(imkkep::IMEInit(), 0);
  ASSERT_EQ(imkkep::IMEReload(), 0);
  const platform::plist::Dictionary* loaded = kIMEConfigureDictionary;
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(ServerLogCapture::logged("Date is same, bypass loading..."));

  ASSERT_EQ(imkkep::IMEReload(), 0);
  EXPECT_TRUE(ServerLogCapture::logged("Date is same, bypass loading..."));
  EXPECT_EQ(kIMEConfigureDictionary, loaded);

  platform::plist::Dictionary changed = *loaded;
  changed.set("PageDownMask", 2);
  std::error_code error;
  ASSERT_TRUE(platform::plist::save_atomic(data_folder() / "imkkep.plist", changed, error));
  // The write time is pushed two seconds ahead, so the date differs even when the save falls
  // within the same second as the file read before.
  fs::last_write_time(data_folder() / "imkkep.plist",
                      fs::last_write_time(data_folder() / "imkkep.plist") + std::chrono::seconds(2));
  ServerLogCapture::lines().clear();
  ASSERT_EQ(imkkep::IMEReload(), 0);
  EXPECT_FALSE(ServerLogCapture::logged("Date is same, bypass loading..."));
  EXPECT_EQ(imkkep::gServerRun.pagedown_mask, 2);
}

TEST_F(EngineStartTest, AnUnreadableSettingsFileKeepsTheSettingsInForce) {
  ASSERT_EQ(imkkep::IMEInit(), 0);
  const fs::path file = data_folder() / "imkkep.plist";
  // Writes the text first and then sets its date, so each step fixes exactly which date the next
  // reload compares.
  auto write_settings = [&](const std::string& text, fs::file_time_type when) {
    engine_test::write_file(file, text);
    fs::last_write_time(file, when);
  };
  platform::plist::Dictionary mine;
  mine.set("PageDownMask", 2);
  const auto start = fs::last_write_time(file);
  // Two seconds past the default file's date, so the reload takes it and the mask becomes 2.
  write_settings(platform::plist::to_xml(mine), start + std::chrono::seconds(2));
  ASSERT_EQ(imkkep::IMEReload(), 0);
  ASSERT_EQ(imkkep::gServerRun.pagedown_mask, 2);

  // Half written: the settings in force stay.
  write_settings("<?xml version=\"1.0\"?><plist><dict><key>PageDo", start + std::chrono::seconds(4));
  // The parse fails, yet the dictionary pointer stays set and the mask stays 2. The log gives the
  // file's path and the cause.
  ASSERT_EQ(imkkep::IMEReload(), 0);
  ASSERT_NE(kIMEConfigureDictionary, nullptr);
  EXPECT_EQ(imkkep::gServerRun.pagedown_mask, 2);
  EXPECT_TRUE(ServerLogCapture::logged("Load configure dictionary from '" + file.string() +
                                       "' failed! (not a property list)"));

  // Mended within the same second: still read, since the damaged file's date was not taken.
  mine.set("PageDownMask", 3);
  write_settings(platform::plist::to_xml(mine), start + std::chrono::seconds(4));
  ASSERT_EQ(imkkep::IMEReload(), 0);
  EXPECT_EQ(imkkep::gServerRun.pagedown_mask, 3);
}

TEST_F(EngineStartTest, ReloadingTheUserPhrasesEndsCompositionsThatShowThem) {
  ASSERT_EQ(imkkep::IMEInit(), 0);
  ASSERT_EQ(imkkep::IMEReload(), 0);
  ime_conversation_t* shows_user_word = nullptr;
  ime_conversation_t* other = nullptr;
  ASSERT_EQ(ime_new_conversation(&shows_user_word), 0);
  ASSERT_EQ(ime_new_conversation(&other), 0);
  for (ime_conversation_t* c : {shows_user_word, other}) {
    // Filling the input buffer and offset directly stands for typed text, without running the
    // matcher.
    std::memcpy(c->inbuf, "ni", 2);
    c->inoff = 2;
    // The reload reaches open conversations only through convs_table, keyed by each conversation's
    // address.
    imkkep::gServerRun.convs_table[reinterpret_cast<std::uintptr_t>(c)] = {c};
  }
  ime_qrdb_entry_t user_word{};
  user_word.type = IME_RESULT_USER_WORD;
  ime_qrdb_add(shows_user_word, IME_LIST_PHRASES, &user_word);
  ASSERT_EQ(ime_qrdb_count(shows_user_word, IME_LIST_PHRASES), 1);

  // Setting kUDBNeedsReload makes this reload reload the user phrases. The conversation whose
  // phrase list holds a user-word entry loses its input and its phrases. The other keeps its two
  // letters.
  imkkep::kUDBNeedsReload = 1;
  EXPECT_EQ(imkkep::IMEReload(), 0);
  EXPECT_EQ(shows_user_word->inoff, 0) << "the composition pointing into the old phrases ended";
  EXPECT_EQ(ime_qrdb_count(shows_user_word, IME_LIST_PHRASES), 0);
  EXPECT_EQ(other->inoff, 2) << "a composition without user phrases goes on";

  // The table is cleared before the conversations are freed, so no entry is left holding a freed
  // conversation.
  imkkep::gServerRun.convs_table.clear();
  ime_free_conversation(&shows_user_word);
  ime_free_conversation(&other);
}

TEST_F(EngineStartTest, DictionariesWaitWhileACompositionShowsCandidates) {
  ASSERT_EQ(imkkep::IMEInit(), 0);
  ime_conversation_t* busy = nullptr;
  ASSERT_EQ(ime_new_conversation(&busy), 0);
  // A registered conversation with candidates shown holds the dictionary update back.
  // dict_needs_update stays 1 until a reload finds no conversation showing any.
  busy->ncand = 3;
  imkkep::gServerRun.convs_table[reinterpret_cast<std::uintptr_t>(busy)] = {busy};

  EXPECT_EQ(imkkep::IMEReload(), 0);
  EXPECT_EQ(imkkep::gServerRun.dict_needs_update, 1);
  EXPECT_TRUE(ServerLogCapture::logged("IMKKEP: Dictionary needs update."));
  EXPECT_FALSE(ServerLogCapture::logged("IMKKEP: Dictionary update now start...."));

  busy->ncand = 0;
  EXPECT_EQ(imkkep::IMEReload(), 0);
  EXPECT_EQ(imkkep::gServerRun.dict_needs_update, 0);
  EXPECT_TRUE(ServerLogCapture::logged("IMKKEP: Dictionary update now start...."));
  imkkep::gServerRun.convs_table.clear();
  ime_free_conversation(&busy);
}

class EngineExitTest : public host_test::StagedEngine {};

TEST_F(EngineExitTest, PowerOffWritesTheUserPhrasesOnce) {
  type("zhongguo");
  const ime_query_result_t* word = nullptr;
  for (int i = 0; i < convs_->ncand; ++i) {
    // Picks a candidate whose plen is 2 to add as a user phrase. The last such candidate on the
    // list wins.
    if (convs_->cands[i].plen == 2) word = &convs_->cands[i];
  }
  ASSERT_NE(word, nullptr);
  std::string text = reinterpret_cast<const char*>(word->hz);
  // A folder in the file's place makes the write fail: the phrase is then held in memory only.
  fs::remove(data_folder() / "udb.lib");
  // With a folder in place of udb.lib, ime_udb_add returns -2. The folder is removed at once, so
  // the power-off can then write the real file.
  fs::create_directory(data_folder() / "udb.lib");
  ASSERT_EQ(ime_udb_add(word), -2);
  fs::remove(data_folder() / "udb.lib");

  // The power-off writes the phrase held only in memory. A second call creates no file and so has
  // nothing left to save.
  imkkep::IMEExit();
  ASSERT_TRUE(fs::exists(data_folder() / "udb.lib"));
  EXPECT_NE(engine_test::read_file(data_folder() / "udb.lib").find(text), std::string::npos);
  EXPECT_TRUE(ServerLogCapture::logged("===> Saving the UDB...."));

  fs::remove(data_folder() / "udb.lib");
  imkkep::IMEExit();
  EXPECT_FALSE(fs::exists(data_folder() / "udb.lib")) << "a second power-off does nothing";
}

TEST_F(EngineStartTest, TheEnginesLinesJoinTheLogOnlyWhenDebugging) {
  // MyLogFunc reaches the capture only while log_flag is set.
  imkkep::MyLogFunc("engine line");
  EXPECT_TRUE(ServerLogCapture::logged("engine line"));
  imkkep::gServer.log_flag = 0;
  imkkep::MyLogFunc("hidden line");
  EXPECT_FALSE(ServerLogCapture::logged("hidden line"));

  ASSERT_EQ(imkkep::IMEInit(), 0);
  // KEPReadLogFlag sets log_flag from whether __debug exists in the data folder: 0 without the
  // file, 1 with it, even an empty one.
  imkkep::KEPReadLogFlag();
  EXPECT_EQ(imkkep::gServer.log_flag, 0);
  engine_test::write_file(data_folder() / "__debug", "");
  imkkep::KEPReadLogFlag();
  EXPECT_EQ(imkkep::gServer.log_flag, 1);
}

TEST_F(EngineStartTest, TheSilentModeNoticeReadsTheServersStrings) {
  platform::testing_support::PrivateRuntimeDir runtime;
  host_test::FakeCandidateWindow window;
  // The notice goes to the fake window. Its payload joins the title, the process path and the
  // server's own text for GO_NORMAL_MODE, so neither the key nor "(missing)" appears in it.
  ASSERT_EQ(imkkep::PostGrowlLocalizedString("Silent Mode", "/usr/bin/app", "GO_NORMAL_MODE",
                                             "(missing)"),
            0);
  std::optional<host_test::WindowMessage> notice = window.message(0);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->payload, "Silent Mode:/usr/bin/app Back to input mode.");
}

}  // namespace
