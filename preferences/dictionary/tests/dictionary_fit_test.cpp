// Every window of the dictionary pane shows its texts whole with the longest real texts: the
// list, the delete question for a folder with a long path, the import sheet of a cell
// dictionary with a long remark, its statuses and its error, and the update sheet's rows.
#include "pane_harness.h"
#include "platform/ui/alert.h"
#include "platform/ui/control_command.h"
#include "preferences/panekit/testing/window_fit.h"
#include "platform/testing/http_test_server.h"

namespace dictpane_test {
namespace {

using panekit_test::expect_texts_whole;

constexpr const char* kImportSheet = "DaruzDictImport";
constexpr const char* kUpdatePanel = "DaruzDictUpdate";

// The pane's own text of `key`.
std::string pane_text(const std::string& key) { return LoadedBundle::get().text(key); }

// A remark as long as cell dictionaries carry.
const std::string kLongRemark =
    "收录全国各省、自治区、直辖市的地级市、县级市、区县及乡镇名称，另附常见的历史地名与别称，"
    "适合经常输入地名的用户使用。Place names of every province, prefecture, county and town, "
    "with their historical names, for anyone who types addresses every day.";

class DictionaryFitTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    if (HasFatalFailure()) return;
    // The widest texts the list shows: long names and authors, the largest counts, the
    // placeholders of a folder that says nothing.
    write_file(dictionaries() / "places.dict/dict.info",
               "USER 国家地名信息库编纂组\nDESCRIPTION 全国行政区划地名大全\n"
               "DATE 2024-12-31\nTOTAL_COUNT 12345678\n");
    write_file(dictionaries() / "cities.scel/dict.info",
               "USER 中国城市名与街道名\nDESCRIPTION 城市、区县与街道的名称\nTOTAL_COUNT 987654\n");
    write_file(dictionaries() / "cities.scel/uid.info", "1234");
    write_file(dictionaries() / "empty.dict/dict.info", "# nothing but a comment\n");
    Dictionary prefs;
    pane_->loadPrefs(prefs);
  }

  // The row whose NAME cell reads `name`; -1 when none does.
  int row_named(const std::string& name) {
    auto* list = table();
    for (int row = 0; row < list->data_source()->number_of_rows(*list); ++row) {
      if (list->data_source()->object_value(*list, "NAME", row) == name) return row;
    }
    return -1;
  }
};

TEST_F(DictionaryFitTest, TheListAndEveryStatusOfThePaneShowWhole) {
  ASSERT_EQ(rows().size(), 3u);
  expect_texts_whole(*window_, "the list");
  auto* status = find_as<platform::ui::TextField>("updateStatus");
  ASSERT_NE(status, nullptr);
  for (const char* key : {"QUERY_UPDATE_LIST", "QUERY_UPDATE_LIST_FAILED", "NO_DARUZ_DICT_FOUND",
                          "DARUZ_DICT_IS_UPTODATE"}) {
    status->set_text(pane_text(key));
    expect_texts_whole(*window_, key, /*whole_texts=*/true);
  }
}

TEST_F(DictionaryFitTest, TheDeleteQuestionShowsAWholeTwoHundredCharacterPath) {
  // Folder names cut where the whole path is 200 characters: words, and one long word.
  const std::vector<std::string> names = {
      "Place names of the provinces, prefectures, counties and towns of China with their "
      "historical names and the names of their streets, villages and mountains, revised in the "
      "last days of December",
      "PlaceNamesOfTheProvincesPrefecturesCountiesAndTownsOfChinaWithTheirHistoricalNamesAndThe"
      "NamesOfTheirStreetsVillagesAndMountainsRevisedInTheLastDaysOfDecemberOfTheYearBefore"};
  const std::size_t room = 200 - (dictionaries() / "").string().size() - std::string(".dict").size();
  for (const std::string& words : names) {
    ASSERT_LT(room, words.size());
    std::string name = words.substr(0, room);
    if (name.back() == ' ') name.back() = '-';
    const fs::path folder = dictionaries() / (name + ".dict");
    ASSERT_EQ(folder.string().size(), 200u);
    write_file(folder / "dict.info", "DESCRIPTION Long path\n");
    Dictionary prefs;
    pane_->reloadPrefs(prefs);
    const int row = row_named("Long path");
    ASSERT_GE(row, 0);
    table()->select_row(row);
    ASSERT_TRUE(click("removeDictionary"));
    auto* question = dynamic_cast<platform::ui::Alert*>(window("DeleteDictionary"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->informative_text(), "Delete the dictionary " + folder.string() + "?");
    expect_texts_whole(*question, name, /*whole_texts=*/true);
    // Yes: the next name's folder is the only one named so.
    std::string error;
    ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
    ASSERT_TRUE(run_until([&] { return !fs::exists(folder); }));
  }
}

class ImportFitTest : public DictionaryFitTest {
 protected:
  // Chooses `file` in the open panel; true once the import sheet shows.
  bool choose(const fs::path& file) {
    EXPECT_EQ(command("answer open-panel " + file.string()), "ok");
    if (!click("addDictionary")) return false;
    return run_until([&] { return sheet() != nullptr && sheet()->is_sheet(); });
  }
  platform::ui::Window* sheet() const { return window(kImportSheet); }
};

TEST_F(ImportFitTest, TheSheetWrapsALongNameAndRemarkAndShowsEachStatusWhole) {
  const fs::path file = scratch() / "places.scel";
  write_cell_dict(file, cell_dict("5678", 60000, "全国省市区县乡镇地名大全（二〇二四年十二月修订版）",
                                  kLongRemark));
  ASSERT_TRUE(choose(file));
  expect_texts_whole(*sheet(), "the header", /*whole_texts=*/true);
  // The remark took lines of its own: the sheet grew to show them.
  EXPECT_GT(sheet()->frame().height, 220);

  ASSERT_TRUE(click_in(kImportSheet, "importDaruz"));
  auto* status = find_in_as<platform::ui::TextField>(kImportSheet, "importStatus");
  ASSERT_TRUE(run_until([&] { return !status->text().empty(); }));
  expect_texts_whole(*sheet(), "an import under way", /*whole_texts=*/true);
  ASSERT_TRUE(click_in(kImportSheet, "cancelDaruz"));
  ASSERT_TRUE(run_until([&] { return !sheet()->is_sheet(); }));

  // Every status the import shows, in the sheet as it was.
  ASSERT_TRUE(choose(file));
  status = find_in_as<platform::ui::TextField>(kImportSheet, "importStatus");
  for (const char* key : {"BUILD_PREPROCESS", "BUILD_PROCESS", "DARUZ_DICT_IMPORT_DONE", "IMPORT_FAILED"}) {
    status->set_text(pane_text(key));
    expect_texts_whole(*sheet(), key, /*whole_texts=*/true);
  }
  ASSERT_TRUE(click_in(kImportSheet, "cancelDaruz"));
}

TEST_F(ImportFitTest, TheReasonOfAFailedImportShowsWhole) {
  const std::string whole = cell_dict_bytes(cell_dict("5678", 3000, "全国省市区县乡镇地名大全"));
  const fs::path file = scratch() / "全国省市区县乡镇地名大全（二〇二四年十二月修订版，第三册）.scel";
  write_file(file, whole.substr(0, whole.size() - 1000));
  ASSERT_TRUE(choose(file));
  ASSERT_TRUE(click_in(kImportSheet, "importDaruz"));
  ASSERT_TRUE(run_until([&] { return window("DictionaryImportFailed") != nullptr; }));
  auto* alert = dynamic_cast<platform::ui::Alert*>(window("DictionaryImportFailed"));
  ASSERT_NE(alert, nullptr);
  expect_texts_whole(*alert, "the failure", /*whole_texts=*/true);
  expect_texts_whole(*sheet(), "the sheet under the failure", /*whole_texts=*/true);
  std::string error;
  ASSERT_TRUE(alert->click_view("BUTTON_OK", &error)) << error;
  ASSERT_TRUE(run_until([&] { return !sheet()->is_sheet(); }));
}

TEST_F(ImportFitTest, TheErrorOfAFileThatIsNoCellDictionaryShowsWhole) {
  const fs::path file = scratch() / "not a cell dictionary.scel";
  write_file(file, std::string(4096, 'x'));
  ASSERT_EQ(command("answer open-panel " + platform::ui::escape_answer_value(file.string())), "ok");
  ASSERT_TRUE(click("addDictionary"));
  ASSERT_TRUE(run_until([&] { return window("DictionaryError") != nullptr; }));
  auto* alert = dynamic_cast<platform::ui::Alert*>(window("DictionaryError"));
  ASSERT_NE(alert, nullptr);
  // What is wrong with the file, as kep-scel says it, under the pane's own text.
  EXPECT_EQ(alert->informative_text(),
            pane_text("LOAD_DARUZ_FAILED") + "\nnot a cell dictionary.scel: not a cell dictionary");
  expect_texts_whole(*alert, "the error", /*whole_texts=*/true);
}

TEST_F(DictionaryFitTest, TheUpdateSheetsRowsShowTheirTitleAndEveryStatusWhole) {
  kep_httpd::TestHttpServer server("");
  defaults_->set("KEPCellDictUpdateURL", Value(server.url("")));
  write_file(dictionaries() / "cities.scel/version.info", "1262304000");
  server.set_rules("/dict/upt_cell_dict.php length 1234|2030-01-01 00:00:00|" +
                   server.url("/d/1234.scel") + "\\n\n/d/1234.scel length 1234567\n");
  ASSERT_TRUE(click("updateNow"));
  ASSERT_TRUE(run_until([&] { return window(kUpdatePanel) != nullptr && window(kUpdatePanel)->is_sheet(); }));
  auto* row_status = find_in_as<platform::ui::TextField>(kUpdatePanel, "rowStatus0");
  ASSERT_NE(row_status, nullptr);
  // The row ended: its bar hidden, its status saying why.
  auto* bar = find_in_as<platform::ui::ProgressIndicator>(kUpdatePanel, "rowProgress0");
  ASSERT_TRUE(run_until([&] { return bar->is_hidden(); }));
  EXPECT_EQ(row_status->text(), pane_text("DARUZ_DICT_DOWNLOAD_FAILED"));
  EXPECT_EQ(find_in_as<platform::ui::TextField>(kUpdatePanel, "rowTitle0")->text(), "中国城市名与街道名");
  expect_texts_whole(*window(kUpdatePanel), "a failed row", /*whole_texts=*/true);
  for (const char* key : {"DARUZ_DICT_WAITING_DOWNLOAD", "DOWNLOAD_DARUZ_DICT", "DARUZ_DICT_DOWNLOAD_ABORT",
                          "DARUZ_DICT_LOAD_FAILED", "BUILD_PREPROCESS", "BUILD_PROCESS",
                          "DARUZ_DICT_IMPORT_DONE"}) {
    row_status->set_text(pane_text(key));
    expect_texts_whole(*window(kUpdatePanel), key, /*whole_texts=*/true);
  }
  ASSERT_TRUE(click_in(kUpdatePanel, "quitUpdates"));
  ASSERT_TRUE(run_until([&] { return !window(kUpdatePanel)->is_sheet(); }));
}

}  // namespace
}  // namespace dictpane_test
