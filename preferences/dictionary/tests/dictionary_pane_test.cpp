// The pane through the pane protocol and its views: the list, the settings, adding a folder
// and deleting one, and what the pane shares with its host.
#include <dlfcn.h>

#include "pane_harness.h"
#include "platform/bundle.h"
#include "platform/gfx/image.h"
#include "platform/ui/alert.h"

namespace dictpane_test {
namespace {

// Builds the expected list row for a folder shown with the KEPDict.png mark. The columns run name,
// author, date, count and picture. For such a folder the name column holds its DESCRIPTION and the
// author column its USER, as the a.dict case below shows.
const std::vector<std::string> kKepRow(const std::string& name, const std::string& author,
                                       const std::string& date, const std::string& count) {
  return {name, author, date, count, "KEPDict.png"};
}

// Checks the built bundle as the host sees it: its Info keys and the three pictures drawn at build
// time. It also checks the one pane the factory returns, with its tip, icon and fixed size, and
// that each key the pane looks up has a text.
TEST(DictionaryPaneBundle, NamesItsClassAndCarriesItsTipIconsAndStrings) {
  ASSERT_NE(LoadedBundle::get().factory(), nullptr) << LoadedBundle::get().failure();
  auto bundle = platform::Bundle::at(LoadedBundle::get().path());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->info().find("NSPrincipalClass")->string_value(), "DictionaryController");
  EXPECT_EQ(bundle->info().find("CFBundleExecutable")->string_value(), "DictionaryPane");
  for (const char* image : {"Dictionary.png", "DaruzDict.png", "KEPDict.png"}) {
    auto path = bundle->resource(image);
    ASSERT_TRUE(path) << image;
    auto picture = platform::gfx::load_image(*path, nullptr);
    ASSERT_TRUE(picture) << image;
    // In each drawn picture the middle pixel lies on an opaque fill, so an image that loaded empty
    // or fully transparent fails here.
    EXPECT_GT(picture->pixel(picture->width() / 2, picture->height() / 2).alpha, 0) << image;
  }
  auto panes = LoadedBundle::get().factory()();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(panes[0]->paneToolTip(), bundle->info().find("toolTip")->string_value());
  EXPECT_TRUE(panes[0]->paneIcon());
  // The test program lies in no bundle: the name's empty default.
  EXPECT_EQ(panes[0]->paneName(), "");
  EXPECT_FALSE(panes[0]->allowsHorizontalResizing());
  EXPECT_FALSE(panes[0]->allowsVerticalResizing());

  // Every status and question the pane shows has its text.
  std::error_code error;
  auto strings = platform::plist::read_file(
      bundle->resources_path() / "English.lproj/Localizable.strings", error);
  ASSERT_TRUE(strings && strings->is_dictionary()) << error.message();
  for (const char* key : {"NO_DICT_NAME", "NO_DICT_AUTHOR", "NO_DICT_DATE", "NO_DICT_COUNT",
                          "QUESTION_TITLE", "DELETE_DICT", "BUTTON_YES", "BUTTON_NO", "BUTTON_OK",
                          "ERROR_TITLE", "LOAD_DARUZ_FAILED", "BUILD_PREPROCESS", "BUILD_PROCESS",
                          "DARUZ_DICT_IMPORT_DONE", "QUERY_UPDATE_LIST", "QUERY_UPDATE_LIST_FAILED",
                          "NO_DARUZ_DICT_FOUND", "DARUZ_DICT_IS_UPTODATE",
                          "DARUZ_DICT_WAITING_DOWNLOAD", "DOWNLOAD_DARUZ_DICT",
                          "DARUZ_DICT_DOWNLOAD_FAILED", "DARUZ_DICT_DOWNLOAD_ABORT",
                          "DARUZ_DICT_LOAD_FAILED"}) {
    const Value* text = strings->as_dictionary()->find(key);
    ASSERT_NE(text, nullptr) << key;
    // value_or("") turns a non-string value into the empty text, so it fails the same way an empty
    // text does.
    EXPECT_FALSE(text->string_value().value_or("").empty()) << key;
  }
}

TEST(DictionaryPaneBundle, TakesThePlatformSingletonsFromItsHostAndKeepsNoCopy) {
  ASSERT_NE(LoadedBundle::get().factory(), nullptr) << LoadedBundle::get().failure();
  const fs::path library = LoadedBundle::get().path() / "Contents/MacOS/DictionaryPane";
  // RTLD_NOLOAD only hands back a library the process has already loaded, so a null handle means
  // the factory's code did not come from this file.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  // dlsym on the library's handle finds only what it (or a library it needs) defines.
  for (const char* symbol : {"_ZN8platform6notify18NotificationCenter5localEv",
                             "_ZN8platform7RunLoopC1Ev", "_ZN8platform2ui14WindowRegistry3addERNS0_6WindowE",
                             "_ZN8platform2ui13ClassRegistry6sharedEv"}) {
    // Each symbol must be missing from the pane library yet found in the global scope. That way
    // the pane uses the host's one definition rather than carrying its own copy of it.
    EXPECT_EQ(::dlsym(handle, symbol), nullptr) << symbol;
    EXPECT_NE(::dlsym(RTLD_DEFAULT, symbol), nullptr) << symbol;
  }
  ::dlclose(handle);
}

class DictionaryPaneTest : public PaneTest {};

// Each folder here tests one rule of the listing. Comment lines are skipped, and a count padded
// with tabs and ended by CRLF still reads as 12. A capitalised extension, a __new__ staging
// folder, a folder without dict.info and a plain file named like a folder are all left out.
TEST_F(DictionaryPaneTest, ListsExactlyTheDictionaryFoldersWithTheirColumnsAndPictures) {
  write_file(dictionaries() / "a.dict/dict.info",
             "# a folder of our own\nUSER Alice\nDESCRIPTION Place names\nDATE 2024-05-06\n"
             "TOTAL_COUNT\t\t 12\r\n");
  write_file(dictionaries() / "b.scel/dict.info",
             "USER Cities\nDESCRIPTION From a cell dictionary\nTOTAL_COUNT 3\n");
  write_file(dictionaries() / "b.scel/uid.info", "1234");
  write_file(dictionaries() / "SYSTEM.DICT/dict.info", "USER system\n");
  write_file(dictionaries() / "__new__c.scel/dict.info", "USER staged\n");
  write_file(dictionaries() / "D.SCEL/dict.info", "USER capitals\n");
  fs::create_directories(dictionaries() / "e.dict");
  write_file(dictionaries() / "f.dict", "a file, not a folder");

  Dictionary prefs;
  pane_->loadPrefs(prefs);
  // The cell dictionary shows USER in its name column and DESCRIPTION in the next, the reverse of
  // a .dict folder, and "-" for the DATE it lacks.
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                        {"Cities", "From a cell dictionary", "-", "3", "DaruzDict.png"},
                        kKepRow("Place names", "Alice", "2024-05-06", "12")}));
}

TEST_F(DictionaryPaneTest, ACommentOnlyDictInfoShowsThePlaceholders) {
  // Only a commented line and a blank one, so every column falls back to its placeholder text.
  write_file(dictionaries() / "q.dict/dict.info", "  # USER nobody\n\n");
  Dictionary prefs;
  pane_->loadPrefs(prefs);
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                        kKepRow("(no name)", "(unknown)", "-", "-")}));
}

// Each case runs the two stored values through reload, load and save. Only true or the integer 1
// turns a box on, so 2 reads as off for the update box, and an absent key also reads as off.
TEST_F(DictionaryPaneTest, TheThreeSettingsRoundTripWithTheirTypes) {
  struct Case {
    std::optional<Value> update;
    std::optional<Value> hide;
    bool update_on;
    bool hide_on;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, false, false},
      {Value(true), Value(false), true, false},
      {Value(1), Value(1), true, true},
      {Value(2), Value(true), false, true},
      {Value(false), Value(0), false, false},
  };
  for (const Case& c : cases) {
    Dictionary prefs;
    if (c.update) prefs.set("DaruzDictAutoUpdate", *c.update);
    if (c.hide) prefs.set("HideDaruzUpdateWindow", *c.hide);
    pane_->reloadPrefs(prefs);
    pane_->loadPrefs(prefs);
    Dictionary saved;
    pane_->savePrefs(saved);
    // In every case save writes exactly three keys, even for ones missing on load: the two
    // booleans, and DaruzDictAutoUpdates as an integer 1 or 0 that follows the update box.
    ASSERT_EQ(saved.size(), 3u);
    const Value* update = saved.find("DaruzDictAutoUpdate");
    const Value* hide = saved.find("HideDaruzUpdateWindow");
    const Value* updates = saved.find("DaruzDictAutoUpdates");
    ASSERT_TRUE(update && hide && updates);
    EXPECT_TRUE(update->is_bool());
    EXPECT_TRUE(hide->is_bool());
    EXPECT_TRUE(updates->is_integer());
    EXPECT_EQ(update->bool_value(), c.update_on);
    EXPECT_EQ(hide->bool_value(), c.hide_on);
    EXPECT_EQ(updates->integer_value(), c.update_on ? 1 : 0);
  }
  // A click on the box is what is saved.
  ASSERT_TRUE(click("checkForUpdates"));
  Dictionary saved;
  pane_->savePrefs(saved);
  EXPECT_EQ(saved.find("DaruzDictAutoUpdate")->bool_value(), true);
  EXPECT_EQ(saved.find("DaruzDictAutoUpdates")->integer_value(), 1);
}

// This pane comes from a fresh factory call and was never loaded. Save and reload leave the host's
// dictionary as it was, so the out-of-range 7 stays and no keys are added.
TEST_F(DictionaryPaneTest, APaneNeverShownLeavesTheSettingsAlone) {
  auto panes = LoadedBundle::get().factory()();
  Dictionary prefs;
  prefs.set("DaruzDictAutoUpdate", Value(7));
  const Dictionary before = prefs;
  panes[0]->savePrefs(prefs);
  panes[0]->reloadPrefs(prefs);
  panes[0]->savePrefs(prefs);
  EXPECT_EQ(prefs, before);
}

// The delete question: the answer is queued for the sheet, which takes it as it opens.
class DeleteTest : public PaneTest {
 protected:
  // Two .dict folders whose rows read A and B, their DESCRIPTION texts.
  void SetUp() override {
    PaneTest::SetUp();
    write_file(dictionaries() / "a.dict/dict.info", "DESCRIPTION A\n");
    write_file(dictionaries() / "b.dict/dict.info", "DESCRIPTION B\n");
    Dictionary prefs;
    pane_->loadPrefs(prefs);
  }
  int row_of(const std::string& name) {
    auto* list = table();
    for (int row = 0; row < list->data_source()->number_of_rows(*list); ++row) {
      if (list->data_source()->object_value(*list, "NAME", row) == name) return row;
    }
    return -1;
  }
  // Queues the answer before the click, so the sheet takes it as it opens. It then waits for the
  // sheet to leave the window and settles, so any work the answer handed to the loop has run.
  void ask_to_delete(const std::string& name, const std::string& answer) {
    ASSERT_EQ(command("answer alert " + answer), "ok");
    table()->select_row(row_of(name));
    ASSERT_TRUE(click("removeDictionary"));
    ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
    settle();
  }
};

// No must leave the folder and the list alone. The post count is read after a second settle, so a
// post arriving late would still be counted.
TEST_F(DeleteTest, NoKeepsTheFolderAndTellsNobody) {
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  ask_to_delete("A", "BUTTON_NO");
  EXPECT_TRUE(fs::exists(dictionaries() / "a.dict/dict.info"));
  EXPECT_EQ(rows().size(), 2u);
  settle();
  EXPECT_EQ(posts.count(), 0);
}

TEST_F(DeleteTest, YesRemovesExactlyTheAskedFolderAndTellsTheServer) {
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  // The question names its folder: the list may change before the answer.
  table()->select_row(row_of("A"));
  ASSERT_TRUE(click("removeDictionary"));
  auto* question = dynamic_cast<platform::ui::Alert*>(window("DeleteDictionary"));
  ASSERT_NE(question, nullptr);
  EXPECT_NE(question->informative_text().find((dictionaries() / "a.dict").string()),
            std::string::npos);
  // No is the default button, so a bare Return deletes nothing.
  EXPECT_EQ(question->default_button(), "BUTTON_NO");
  // This folder is added while the question is open. The Yes answer must still remove a.dict, the
  // folder the question named, and keep this new one.
  write_file(dictionaries() / "0.dict/dict.info", "DESCRIPTION first\n");
  ASSERT_EQ(command("answer alert BUTTON_YES"), "ok");
  ASSERT_TRUE(run_until([&] { return posts.count() == 1; }));
  EXPECT_FALSE(fs::exists(dictionaries() / "a.dict"));
  EXPECT_TRUE(fs::exists(dictionaries() / "b.dict/dict.info"));
  EXPECT_TRUE(fs::exists(dictionaries() / "0.dict/dict.info"));
  settle();
  // Still one post after settling: a delete tells the server only once.
  EXPECT_EQ(posts.count(), 1);
  for (const auto& row : rows()) EXPECT_NE(row[0], "A");
}

// Counters live in <stem>.freq beside the Dictionary folder. A delete removes them only when no
// other listed folder shares that stem, and system.freq stays even when system.scel goes.
TEST_F(DeleteTest, TheDictionarysCountersGoWithItUnlessAnotherFolderSharesThem) {
  const fs::path data = dictionaries().parent_path();
  write_file(dictionaries() / "b.scel/dict.info", "USER B cells\n");
  write_file(dictionaries() / "b.scel/uid.info", "7");
  // Named like the shipped dictionary, whose counters are system.freq.
  write_file(dictionaries() / "system.scel/dict.info", "USER System cells\n");
  write_file(dictionaries() / "system.scel/uid.info", "8");
  for (const char* counters : {"a.freq", "b.freq", "system.freq"}) write_file(data / counters, "counts");
  Dictionary prefs;
  pane_->reloadPrefs(prefs);
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  // a.dict alone keeps its counts in a.freq; b.dict and b.scel share b.freq.
  ask_to_delete("A", "BUTTON_YES");
  ask_to_delete("B", "BUTTON_YES");
  // Both deletes have posted before the files are checked.
  ASSERT_TRUE(run_until([&] { return posts.count() == 2; }));
  EXPECT_FALSE(fs::exists(dictionaries() / "a.dict"));
  EXPECT_FALSE(fs::exists(dictionaries() / "b.dict"));
  EXPECT_FALSE(fs::exists(data / "a.freq"));
  EXPECT_EQ(read_file(data / "b.freq"), "counts");
  EXPECT_EQ(read_file(data / "system.freq"), "counts");
  // The last folder of that name takes them along.
  ask_to_delete("B cells", "BUTTON_YES");
  ask_to_delete("System cells", "BUTTON_YES");
  ASSERT_TRUE(run_until([&] { return posts.count() == 4; }));
  EXPECT_FALSE(fs::exists(data / "b.freq"));
  EXPECT_FALSE(fs::exists(dictionaries() / "system.scel"));
  // system.freq stays, though system.scel was the last folder of that stem.
  EXPECT_EQ(read_file(data / "system.freq"), "counts");
}

TEST_F(DeleteTest, AnUpdateStagedForTheDictionaryGoesWithIt) {
  // Each dictionary has a __new__ staging folder; only the one belonging to the deleted a.dict may
  // go.
  write_file(dictionaries() / "__new__a.dict/dict.info", "DESCRIPTION A renewed\n");
  write_file(dictionaries() / "__new__b.dict/dict.info", "DESCRIPTION B renewed\n");
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  ask_to_delete("A", "BUTTON_YES");
  ASSERT_TRUE(run_until([&] { return posts.count() == 1; }));
  // Nothing is left for the server to swap in as "a.dict" again; b's update stays.
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"__new__b.dict", "b.dict"}));
}

// The Yes click hands the delete to the loop. The panes are destroyed before the loop runs it, so
// the later settle must find nothing left to act on the folder.
TEST_F(DeleteTest, AnAnswerThatArrivesAfterThePaneWentDoesNothing) {
  table()->select_row(row_of("A"));
  ASSERT_TRUE(click("removeDictionary"));
  auto* question = dynamic_cast<platform::ui::Alert*>(window("DeleteDictionary"));
  ASSERT_NE(question, nullptr);
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
  panes_.clear();  // the program ends before its loop hands the answer over
  pane_ = nullptr;
  settle();
  EXPECT_TRUE(fs::exists(dictionaries() / "a.dict/dict.info"));
}

// The chosen w.dict replaces the installed folder of the same name, leaving a single row read from
// the new dict.info, and the source stays where it was.
TEST_F(DictionaryPaneTest, AChosenDictFolderIsCopiedInReplacingOneOfTheSameName) {
  write_file(dictionaries() / "w.dict/dict.info", "DESCRIPTION old\n");
  write_file(scratch() / "chosen/w.dict/dict.info", "DESCRIPTION new\nUSER Bob\n");
  Dictionary prefs;
  pane_->loadPrefs(prefs);
  ASSERT_EQ(command("answer open-panel " + (scratch() / "chosen/w.dict").string()), "ok");
  ASSERT_TRUE(click("addDictionary"));
  ASSERT_TRUE(run_until([&] { return rows().size() == 1 && rows()[0][0] == "new"; }));
  EXPECT_EQ(rows()[0], kKepRow("new", "Bob", "-", "-"));
  EXPECT_TRUE(fs::exists(scratch() / "chosen/w.dict/dict.info"));
  // The folder it was chosen from is where the next panel starts.
  EXPECT_EQ(defaults_->string("LAST_DICT_IMPORT_DIR"), (scratch() / "chosen").string());
}

// Choosing a folder that already sits in the Dictionary folder copies it onto itself. It must
// survive with its contents, and no second folder may appear.
TEST_F(DictionaryPaneTest, AFolderChosenFromTheDictionaryFolderItselfIsNotLost) {
  write_file(dictionaries() / "w.dict/dict.info", "DESCRIPTION mine\n");
  Dictionary prefs;
  pane_->loadPrefs(prefs);
  ASSERT_EQ(command("answer open-panel " + (dictionaries() / "w.dict").string()), "ok");
  ASSERT_TRUE(click("addDictionary"));
  // Settle after the sheet leaves, so any copy or delete handed to the loop has run before the
  // folder is read.
  ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
  settle();
  EXPECT_EQ(read_file(dictionaries() / "w.dict/dict.info"), "DESCRIPTION mine\n");
  EXPECT_EQ(names_in(dictionaries()), std::vector<std::string>{"w.dict"});
}

}  // namespace
}  // namespace dictpane_test
