// Every window of the skin pane shows its texts whole with the longest real texts: the list in
// both layouts with long names and authors and a skin that says nothing of itself, the removal
// question for a skin with a long path, and the error of packages that could not be installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "candidatewindow/skin/skin_log.h"
#include "platform/ui/alert.h"
#include "platform/ui/control_command.h"
#include "platform/ui/table_view.h"
#include "preferences/panekit/testing/pane_fixture.h"
#include "preferences/panekit/testing/window_fit.h"
#include "preferences/skinpane/skin_install.h"
#include "preferences/skinpane/tests/skin_package_writer.h"

namespace skinpane_test {
namespace {

namespace fs = std::filesystem;
using panekit_test::expect_texts_whole;
using platform::plist::Dictionary;
using platform::plist::Value;
using skinpane::fixture::SkinPackage;

class SkinFitTest : public panekit_test::PaneFixture {
 protected:
  void SetUp() override {
    fs::create_directories(skins());
    fs::create_directories(packages());
    previous_sink_ = kepskin::set_log_sink([](const std::string&) {});
    start_pane(KEP_SKIN_PANE_BUNDLE);
  }
  void TearDown() override {
    stop_pane();
    kepskin::set_log_sink(previous_sink_);
  }

  fs::path skins() const { return home() / "Library/KEP/Skins"; }
  fs::path packages() const { return temp_.path() / "packages"; }
  void install(const std::string& file_name, const SkinPackage& skin) {
    const fs::path archive = packages() / file_name;
    skinpane::fixture::write_skin_package(archive, skin);
    std::string why;
    ASSERT_FALSE(skinpane::install_skin(archive, skins(), &why).empty()) << why;
  }
  // The pane shown with skins on and these skins chosen and laid out.
  void show(const std::string& chosen, int layout) {
    show_in_window("SkinPaneTest", 460);
    if (HasFatalFailure()) return;
    prefs_.set("EnableDaruzSkin", Value(true));
    prefs_.set("SkinPath", Value((skins() / chosen).string()));
    prefs_.set("SkinLayout", Value(std::int64_t{layout}));
    pane_->loadPrefs(prefs_);
  }
  platform::ui::TableView* table() const { return find_as<platform::ui::TableView>("skinList"); }

  Dictionary prefs_;
  kepskin::LogSink previous_sink_;
};

TEST_F(SkinFitTest, TheListInBothLayoutsWithLongNamesAndASkinThatSaysNothing) {
  SkinPackage ink;
  ink.name = "水墨江南·典雅中国风";
  ink.author = "墨韵皮肤工作室";
  ink.version = "2.10.3";
  ink.date = "2024-12-31";
  ink.full_size = true;
  install("Ink.ssf", ink);
  SkinPackage plain;
  plain.general = false;  // "No Information" for its name, author and date
  install("Plain.ssf", plain);
  SkinPackage latin;
  latin.name = "Autumn Leaves";
  latin.author = "Studio North";
  install("Autumn.ssf", latin);

  for (int layout : {0, 1}) {
    show("Ink.ssf", layout);
    ASSERT_EQ(table()->number_of_rows(), 3);
    const std::string what = layout == 0 ? "horizontal" : "vertical";
    // Each row scrolled into view, where its texts are drawn.
    for (int row = 0; row < 3; ++row) {
      table()->scroll_row_to_visible(row);
      expect_texts_whole(*window_, what + ", row " + std::to_string(row));
    }
    // Off, the list and its controls are faded but still read whole.
    ASSERT_TRUE(click("enableDaruzSkin"));
    expect_texts_whole(*window_, what + ", off");
    stop_pane();
    start_pane(KEP_SKIN_PANE_BUNDLE);
  }
}

TEST_F(SkinFitTest, TheRemovalQuestionShowsTheSkinsWholeLongPath) {
  // A skin folder named as long as the file name the package came with.
  const std::string file = "Ink and brush of the southern lands, with the colours of autumn and winter, "
                           "for horizontal and vertical candidates.ssf";
  install(file, SkinPackage{});
  show(file, 0);
  ASSERT_EQ(table()->selected_row(), 0);
  ASSERT_TRUE(click("removeSkin"));
  auto* question = dynamic_cast<platform::ui::Alert*>(window("DeleteSkin"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->informative_text(),
            "Delete the skin " + (skins() / file).string() + " with everything in it?");
  expect_texts_whole(*question, "the removal question", /*whole_texts=*/true);
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_NO", &error)) << error;
}

TEST_F(SkinFitTest, TheErrorOfPackagesThatCouldNotBeInstalledShowsEveryReasonWhole) {
  show("none", 0);
  // Two broken packages dropped together: one line each, naming the package's path.
  fs::create_directories(packages() / "Downloaded skins from the forum, not yet tried");
  std::vector<fs::path> dropped;
  for (const char* name : {"Ink and brush of the southern lands.ssf", "Autumn leaves in the north.ssf"}) {
    const fs::path archive = packages() / "Downloaded skins from the forum, not yet tried" / name;
    panekit_test::write_file(archive, "not a zip archive at all");
    dropped.push_back(archive);
  }
  const platform::ui::Rect list = table()->bounds();
  const platform::ui::Point middle = table()->convert_to_window({list.width / 2, list.height / 2});
  std::string dropping = "drop Preferences " + std::to_string(static_cast<int>(middle.x)) + " " +
                         std::to_string(static_cast<int>(middle.y));
  for (const fs::path& archive : dropped) dropping += " " + platform::ui::escape_answer_value(archive.string());
  ASSERT_EQ(command(dropping), "ok");
  settle();
  auto* alert = dynamic_cast<platform::ui::Alert*>(window("SkinError"));
  ASSERT_NE(alert, nullptr);
  for (const fs::path& archive : dropped) {
    EXPECT_NE(alert->informative_text().find(archive.string()), std::string::npos) << alert->informative_text();
  }
  expect_texts_whole(*alert, "the install error", /*whole_texts=*/true);
}

// The pane's texts told in alerts, made as the pane makes them: the removal question for a
// skin folder named as long as a file name may be, and the error of a failed install.
TEST_F(SkinFitTest, TheQuestionAndErrorTextsShowWholeWithTheLongestNames) {
  show("none", 0);
  const panekit_test::LoadedBundle& pane = panekit_test::LoadedBundle::get(KEP_SKIN_PANE_BUNDLE);
  const std::string longest = (skins() / (std::string(251, 'k') + ".ssf")).string();
  std::string question = pane.text("DELETE_SKIN");
  question.replace(question.find("%@"), 2, longest);
  expect_alert_whole("DELETE_SKIN", pane.text("QUESTION_TITLE"), question,
                     {{"BUTTON_NO", pane.text("BUTTON_NO")}, {"BUTTON_YES", pane.text("BUTTON_YES")}});
  expect_alert_whole("an install error", pane.text("ERROR_TITLE"),
                     "\"" + std::string(251, 'k') + ".ssf\" cannot name a skin folder",
                     {{"BUTTON_OK", pane.text("BUTTON_OK")}});
}

}  // namespace
}  // namespace skinpane_test
