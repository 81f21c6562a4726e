// Importing a cell dictionary through the pane: the open panel answered with a .scel, the
// sheet with its header, the import on the worker with its bar, and a cancel in the middle.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "celldict/scel_format.h"
#include "platform/ui/open_panel.h"
#include "pane_harness.h"
#include "platform/ui/alert.h"

namespace dictpane_test {
namespace {

// The name the import sheet registers under, the same as kImportSheetName in import_sheet.h.
constexpr const char* kSheet = "DaruzDictImport";

// Each test starts from a loaded pane and an empty Dictionary folder, as the cancel test's empty
// listing shows.
class ImportSheetTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    Dictionary prefs;
    pane_->loadPrefs(prefs);
  }

  // Chooses `file` in the open panel; true once the import sheet shows.
  bool choose(const fs::path& file) {
    EXPECT_EQ(command("answer open-panel " + file.string()), "ok");
    if (!click("addDictionary")) return false;
    return run_until([&] { return window(kSheet) != nullptr && window(kSheet)->is_sheet(); });
  }
  std::string sheet_text(const std::string& identifier) {
    auto* field = dynamic_cast<platform::ui::TextField*>(find_in(kSheet, identifier));
    return field != nullptr ? field->text() : "<none>";
  }
  platform::ui::ProgressIndicator* bar() {
    return dynamic_cast<platform::ui::ProgressIndicator*>(find_in(kSheet, "importProgress"));
  }
  // The sheet counts as gone once it is unregistered or no longer attached as a sheet, since
  // either can happen first.
  bool sheet_gone() { return window(kSheet) == nullptr || !window(kSheet)->is_sheet(); }
  // What a build may leave in the Dictionary folder besides finished folders.
  std::vector<std::string> leftovers() {
    std::vector<std::string> found;
    for (const std::string& name : names_in(dictionaries())) {
      // A leading dot marks build folders and locks, and __new__ marks a staging folder.
      if (name.starts_with(".") || name.starts_with("__new__")) found.push_back(name);
    }
    return found;
  }
};

// Follows one import end to end: the header, the hidden bar, the disabled button, the finished
// folder with its uid, one row and one post. A second file then gets its own single post.
TEST_F(ImportSheetTest, TheSheetShowsTheHeaderAndTheImportBuildsTheFolderAndTellsTheServerOnce) {
  const fs::path file = scratch() / "x.scel";
  write_cell_dict(file, cell_dict("5678", 250, "Cities", "Names of cities"));
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");

  ASSERT_TRUE(choose(file));
  EXPECT_EQ(sheet_text("dictName"), "Cities");
  EXPECT_EQ(sheet_text("dictDesc"), "Names of cities");
  EXPECT_EQ(sheet_text("dictCount"), "250");
  ASSERT_NE(bar(), nullptr);
  EXPECT_TRUE(bar()->is_hidden());

  ASSERT_TRUE(click_in(kSheet, "importDaruz"));
  // The import button is disabled as soon as it is clicked, while the worker runs.
  EXPECT_FALSE(dynamic_cast<platform::ui::Button*>(find_in(kSheet, "importDaruz"))->is_enabled());
  EXPECT_FALSE(bar()->is_hidden());
  ASSERT_TRUE(run_until([&] { return sheet_gone(); }));
  ASSERT_TRUE(run_until([&] { return posts.count() == 1; }));
  // The bar went determinate over twice the words, and moved.
  EXPECT_EQ(bar()->max_value(), 500);
  EXPECT_GT(bar()->double_value(), 0);

  EXPECT_TRUE(fs::exists(dictionaries() / "x.scel/dict.info"));
  // uid.info holds the uid from the file's header, as text.
  EXPECT_EQ(read_file(dictionaries() / "x.scel/uid.info"), "5678");
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                        {"Cities", "Names of cities", rows()[0][2], "250", "DaruzDict.png"}}));
  settle();
  // Settling brings no second post, so the server was told once.
  EXPECT_EQ(posts.count(), 1);

  // A second import of another file: its own single notice.
  const fs::path other = scratch() / "y.scel";
  write_cell_dict(other, cell_dict("9", 20, "Small"));
  ASSERT_TRUE(choose(other));
  ASSERT_TRUE(click_in(kSheet, "importDaruz"));
  ASSERT_TRUE(run_until([&] { return sheet_gone() && posts.count() == 2; }));
  EXPECT_EQ(rows().size(), 2u);
}

// Chosen as a person does in the panel's own browser: a path typed with Return, and a double
// click on the file in the listing of the folder the panel remembered.
TEST_F(ImportSheetTest, AFileChosenInThePanelsOwnBrowserReachesTheSheetAndTheList) {
  const fs::path typed = scratch() / "typed.scel";
  write_cell_dict(typed, cell_dict("41", 30, "Typed"));
  const fs::path clicked = scratch() / "clicked.scel";
  write_cell_dict(clicked, cell_dict("42", 40, "Clicked"));
  // Waits until the panel is registered and running.
  const auto panel_showing = [&] {
    return run_until([&] {
      auto* panel = dynamic_cast<platform::ui::OpenPanel*>(window("DictionaryOpenPanel"));
      return panel != nullptr && panel->is_running();
    });
  };
  // Imports whatever file the sheet shows, then waits for the sheet to end with `rows_after` rows
  // in the list.
  const auto import = [&](std::size_t rows_after) {
    ASSERT_TRUE(run_until([&] { return window(kSheet) != nullptr && window(kSheet)->is_sheet(); }));
    ASSERT_TRUE(click_in(kSheet, "importDaruz"));
    ASSERT_TRUE(run_until([&] { return sheet_gone() && rows().size() == rows_after; }));
  };

  ASSERT_TRUE(click("addDictionary"));
  ASSERT_TRUE(panel_showing());
  // Types the path followed by Return into the panel, which chooses the file.
  EXPECT_EQ(command("key DictionaryOpenPanel " + typed.string() + "\r"), "ok");
  import(1);
  EXPECT_EQ(rows()[0][0], "Typed");

  ASSERT_TRUE(click("addDictionary"));
  ASSERT_TRUE(panel_showing());
  auto* panel = dynamic_cast<platform::ui::OpenPanel*>(window("DictionaryOpenPanel"));
  EXPECT_EQ(panel->browsing(), fs::canonical(scratch())) << "the folder of the last import";
  auto* list = dynamic_cast<platform::ui::FolderListView*>(panel->find_view("files"));
  ASSERT_NE(list, nullptr);
  int row = -1;
  for (std::size_t i = 0; i < list->entries().size(); ++i) {
    if (list->entries()[i].name == "clicked.scel") row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  // The row is scrolled into view and its centre converted to window coordinates, where the double
  // click lands.
  list->scroll_row_to_visible(row);
  const std::optional<platform::ui::Rect> cell = list->frame_of_row(row);
  ASSERT_TRUE(cell.has_value());
  const platform::ui::Point at =
      list->convert_to_window({cell->x + cell->width / 2, cell->y + cell->height / 2});
  EXPECT_EQ(command("double DictionaryOpenPanel " + std::to_string(at.x) + " " +
                    std::to_string(at.y)),
            "ok");
  import(2);
  std::vector<std::string> names;
  for (const auto& each : rows()) names.push_back(each[0]);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Clicked", "Typed"}));
}

// The header's uid 05678 matches the installed 5678, so uids are compared by value and not as
// text. The installed folder stays exactly as it was, and the build goes to __new__cities.scel. No
// folder is named after the file and no .cities.scel lock is left.
TEST_F(ImportSheetTest, TheSameUidAsAnInstalledFolderBuildsItsStagingFolderAndLeavesItAlone) {
  write_file(dictionaries() / "cities.scel/dict.info", "USER Old cities\nTOTAL_COUNT 2\n");
  write_file(dictionaries() / "cities.scel/uid.info", "5678");
  write_file(dictionaries() / "cities.scel/version.info", "1262304000");
  write_file(dictionaries() / "cities.scel/dict.db", "old records");
  const auto installed = tree_of(dictionaries() / "cities.scel");
  const fs::path file = scratch() / "renewed.scel";
  write_cell_dict(file, cell_dict("05678", 40, "New cities"));
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");

  ASSERT_TRUE(choose(file));
  ASSERT_TRUE(click_in(kSheet, "importDaruz"));
  ASSERT_TRUE(run_until([&] { return sheet_gone() && posts.count() == 1; }));
  EXPECT_EQ(tree_of(dictionaries() / "cities.scel"), installed);
  const fs::path staged = dictionaries() / "__new__cities.scel";
  EXPECT_TRUE(fs::exists(staged / "dict.info"));
  EXPECT_TRUE(fs::exists(staged / "version.info"));
  EXPECT_FALSE(fs::exists(dictionaries() / "renewed.scel"));
  EXPECT_FALSE(fs::exists(dictionaries() / ".cities.scel"));
}

TEST_F(ImportSheetTest, CancelBeforeTheImportClosesTheSheetAndTouchesNothing) {
  const fs::path file = scratch() / "x.scel";
  write_cell_dict(file, cell_dict("5678", 10));
  ASSERT_TRUE(choose(file));
  ASSERT_TRUE(click_in(kSheet, "cancelDaruz"));
  ASSERT_TRUE(run_until([&] { return sheet_gone(); }));
  // Nothing was written, not even a lock.
  EXPECT_TRUE(names_in(dictionaries()).empty());
}

TEST_F(ImportSheetTest, CancelDuringALargeImportLeavesNoTargetStagingOrLock) {
  const fs::path file = scratch() / "big.scel";
  write_cell_dict(file, cell_dict("4321", 60000, "Big"));
  PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
  ASSERT_TRUE(choose(file));
  ASSERT_TRUE(click_in(kSheet, "importDaruz"));
  // Cancelled once the build has begun to report.
  ASSERT_TRUE(run_until([&] { return bar()->max_value() == 120000 && bar()->double_value() > 0; }));
  ASSERT_TRUE(click_in(kSheet, "cancelDaruz"));
  ASSERT_TRUE(run_until([&] { return sheet_gone(); }));
  // The sheet ends only once the worker has: nothing of its build is left.
  EXPECT_TRUE(names_in(dictionaries()).empty()) << ::testing::PrintToString(names_in(dictionaries()));
  settle();
  // No post: the cancelled build announced nothing, and the list stays empty.
  EXPECT_EQ(posts.count(), 0);
  EXPECT_TRUE(rows().empty());
}

TEST_F(ImportSheetTest, ClosingTheWindowDuringAnImportStopsItAndLeavesNoHalfBuiltFolder) {
  const fs::path file = scratch() / "big.scel";
  write_cell_dict(file, cell_dict("4321", 60000, "Big"));
  ASSERT_TRUE(choose(file));
  ASSERT_TRUE(click_in(kSheet, "importDaruz"));
  ASSERT_TRUE(run_until([&] { return bar()->double_value() > 0; }));
  // The window goes with the pane's view in it: the pane stops its worker and waits for it.
  window_.reset();
  // Checked right after the reset with no settle, so tearing the window down must itself wait for
  // the worker to clean up.
  EXPECT_TRUE(names_in(dictionaries()).empty()) << ::testing::PrintToString(names_in(dictionaries()));
}

// A lock file held the way a builder holds it, for as long as the object lives.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_GE(fd_, 0) << path;
    // The lock is exclusive and non-blocking, so it is either taken at once or the test reports
    // the failure; closing the descriptor releases it.
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// Two failures: a body cut short and a held lock. Each must show the alert with its reason while
// the sheet stays, and end the sheet on OK. The folder tree and the list must end as they were,
// with no post.
TEST_F(ImportSheetTest, AFailedImportSaysWhyBeforeTheSheetEndsAndChangesNothing) {
  write_file(dictionaries() / "kept.scel/dict.info", "USER Kept\nTOTAL_COUNT 2\n");
  write_file(dictionaries() / "kept.scel/uid.info", "1");
  const std::string whole = cell_dict_bytes(cell_dict("5678", 400));
  // The header whole, the body cut in half.
  const std::string cut = whole.substr(0, scel::kHeaderBytes + (whole.size() - scel::kHeaderBytes) / 2);
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;  // the start of what the alert says after the file's name
    bool lock_held;
  };
  const std::vector<Case> cases = {
      {"cut.scel", cut, "Read the cell dictionary failed: ", false},
      {"busy.scel", whole, "Another import or update is building this dictionary now.", true},
  };
  for (const Case& c : cases) {
    write_file(scratch() / c.name, c.bytes);
    std::optional<HeldLock> lock;
    // The lock sits at a dot plus the name the target folder would take, ".busy.scel".
    if (c.lock_held) lock.emplace(dictionaries() / ("." + c.name));
    // Taken after the lock file exists, so that file counts in both trees.
    const auto before = tree_of(dictionaries());
    PostCounter posts(loop_, "DARUZ_DICT_UPDATED", "IMKKEP");
    ASSERT_TRUE(choose(scratch() / c.name)) << c.name;
    ASSERT_TRUE(click_in(kSheet, "importDaruz")) << c.name;
    ASSERT_TRUE(run_until([&] {
      auto* alert = window("DictionaryImportFailed");
      return alert != nullptr && alert->is_visible();
    })) << c.name;
    auto* alert = dynamic_cast<platform::ui::Alert*>(window("DictionaryImportFailed"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message_text(), LoadedBundle::get().text("IMPORT_FAILED")) << c.name;
    // Compares only the start of the text: the file name, ": " and the reason, since the cut
    // file's reason goes on with the reader's own words.
    EXPECT_EQ(alert->informative_text().substr(0, c.name.size() + 2 + c.reason.size()),
              c.name + ": " + c.reason) << c.name;
    // The sheet waits for the user to have read it, and says so itself.
    EXPECT_FALSE(sheet_gone()) << c.name;
    EXPECT_EQ(sheet_text("importStatus"), LoadedBundle::get().text("IMPORT_FAILED")) << c.name;
    std::string error;
    ASSERT_TRUE(alert->click_view("BUTTON_OK", &error)) << error;
    ASSERT_TRUE(run_until([&] { return sheet_gone(); })) << c.name;
    lock.reset();
    EXPECT_EQ(tree_of(dictionaries()), before) << c.name;
    EXPECT_EQ(rows().size(), 1u) << c.name;
    settle();
    EXPECT_EQ(posts.count(), 0) << c.name;
  }
}

TEST_F(ImportSheetTest, ExtensionsInCapitalLettersAreTakenAndListed) {
  write_cell_dict(scratch() / "Cities.SCEL", cell_dict("5678", 20, "Cities"));
  write_file(scratch() / "Mine.DICT/dict.info", "DESCRIPTION Mine\n");
  ASSERT_TRUE(choose(scratch() / "Cities.SCEL"));
  ASSERT_TRUE(click_in(kSheet, "importDaruz"));
  ASSERT_TRUE(run_until([&] { return sheet_gone() && rows().size() == 1; }));
  ASSERT_EQ(command("answer open-panel " + (scratch() / "Mine.DICT").string()), "ok");
  ASSERT_TRUE(click("addDictionary"));
  ASSERT_TRUE(run_until([&] { return rows().size() == 2; }));
  // Named so that the list shows them, which lets the user remove them again.
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"Cities.scel", "Mine.dict"}));
  // Rows come back in the order this check expects, Cities before Mine.
  EXPECT_EQ(rows()[0][0], "Cities");
  EXPECT_EQ(rows()[1][0], "Mine");
}

// Left-over ..build.* folders are removed when the pane loads, unless another process holds a lock
// on one.
TEST_F(ImportSheetTest, BuildFoldersLeftByAKilledImportGoWhenThePaneLoads) {
  write_file(dictionaries() / "..build.left/dict.db", "half");
  write_file(dictionaries() / "..build.busy/dict.db", "in the making");
  write_file(dictionaries() / "kept.dict/dict.info", "DESCRIPTION Kept\n");
  // Another process's build is under way in this one.
  const int held = ::open((dictionaries() / "..build.busy").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  Dictionary prefs;
  pane_->reloadPrefs(prefs);
  ::close(held);
  EXPECT_EQ(names_in(dictionaries()), (std::vector<std::string>{"..build.busy", "kept.dict"}));
  EXPECT_EQ(rows().size(), 1u);
}

// A file whose header is no cell dictionary stops at opening: the error alert shows, no sheet
// follows, and nothing is written.
TEST_F(ImportSheetTest, AFileThatIsNoCellDictionaryShowsTheErrorAndNoSheet) {
  const fs::path file = scratch() / "bad.scel";
  write_file(file, std::string(4096, 'x'));
  ASSERT_EQ(command("answer open-panel " + file.string()), "ok");
  ASSERT_TRUE(click("addDictionary"));
  ASSERT_TRUE(run_until([&] { return window("DictionaryError") != nullptr; }));
  // Settle so that a sheet appearing late would still be caught.
  settle();
  EXPECT_TRUE(sheet_gone());
  EXPECT_TRUE(names_in(dictionaries()).empty());
}

}  // namespace
}  // namespace dictpane_test
