// The skin pane as the preferences program holds it: the staged bundle loaded through the
// plug-in loader, a scratch home, and the preferences window with the pane's view in it, driven
// through its controls, the open panel and the removal question.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "candidatewindow/skin/skin_log.h"
#include "platform/bundle.h"
#include "platform/gfx/image.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/table_view.h"
#include "preferences/panekit/testing/pane_fixture.h"
#include "preferences/skinpane/skin_install.h"
#include "preferences/skinpane/tests/skin_package_writer.h"

namespace skinpane_test {
namespace {

namespace fs = std::filesystem;
using panekit_test::names_in;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::TableView;
using skinpane::fixture::SkinPackage;

// Every test in this file reaches the staged bundle through LoadedBundle::get with the path given
// to the build as KEP_SKIN_PANE_BUNDLE.
panekit_test::LoadedBundle& bundle() { return panekit_test::LoadedBundle::get(KEP_SKIN_PANE_BUNDLE); }

TEST(SkinPaneBundle, NamesItsClassAndCarriesItsPicturesAndTexts) {
  // A null factory means loading failed; failure() carries the reason into the message.
  ASSERT_NE(bundle().factory(), nullptr) << bundle().failure();
  auto loaded = platform::Bundle::at(bundle().path());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->info().find("NSPrincipalClass")->string_value(), "SkinController");
  EXPECT_EQ(loaded->info().find("CFBundleExecutable")->string_value(), "SkinPreferencePane");
  // Each picture must both be found as a resource and decode as an image.
  for (const char* image : {"SkinDaruz.png", "KEPDict.png"}) {
    auto path = loaded->resource(image);
    ASSERT_TRUE(path) << image;
    auto picture = platform::gfx::load_image(*path, nullptr);
    ASSERT_TRUE(picture) << image;
  }
  std::error_code error;
  // The English strings file is read as a property list and must be a dictionary.
  auto strings = platform::plist::read_file(loaded->resources_path() / "English.lproj/Localizable.strings", error);
  ASSERT_TRUE(strings && strings->is_dictionary()) << error.message();
  // Each key must be present, with non-empty text.
  for (const char* key : {"SKIN_PANE_NAME", "SKIN_ENABLE", "SKIN_HIDE_STATUS_BAR", "SKIN_LAYOUT_HORIZONTAL",
                          "SKIN_LAYOUT_VERTICAL", "QUESTION_TITLE", "DELETE_SKIN", "ERROR_TITLE", "BUTTON_OK",
                          "BUTTON_YES", "BUTTON_NO"}) {
    const Value* text = strings->as_dictionary()->find(key);
    ASSERT_NE(text, nullptr) << key;
    // value_or("") makes a value that is not a string count as empty.
    EXPECT_FALSE(text->string_value().value_or("").empty()) << key;
  }
  // Calling the factory must give exactly one pane, with an icon and without horizontal resizing.
  auto panes = bundle().factory()();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_TRUE(panes[0]->paneIcon());
  EXPECT_FALSE(panes[0]->allowsHorizontalResizing());
}

// Fixture that starts the staged pane for each test; skins are installed through the library
// before show() when a test needs them listed from the start.
class SkinPaneTest : public panekit_test::PaneFixture {
 protected:
  // SetUp creates only the data folder, not Skins; the first test checks that showing the pane
  // creates it.
  void SetUp() override {
    fs::create_directories(data());
    fs::create_directories(packages());
    previous_sink_ = kepskin::set_log_sink([](const std::string&) {});
    start_pane(KEP_SKIN_PANE_BUNDLE);
    if (HasFatalFailure()) return;
  }
  // The pane is stopped before the sink is restored, so log lines written while stopping are still
  // dropped.
  void TearDown() override {
    stop_pane();
    kepskin::set_log_sink(previous_sink_);
  }

  // Shows the pane (the skins installed by then are listed) and loads these settings.
  void show(const Dictionary& settings = {}) {
    show_in_window("SkinPaneTest", 460);
    if (HasFatalFailure()) return;
    // The settings are kept in prefs_, so savePrefs later writes into the same dictionary that was
    // loaded.
    prefs_ = settings;
    pane_->loadPrefs(prefs_);
  }

  fs::path data() const { return home() / "Library/KEP"; }
  fs::path skins() const { return data() / "Skins"; }
  fs::path packages() const { return temp_.path() / "packages"; }
  fs::path package(const std::string& file_name, const SkinPackage& skin = {}) {
    const fs::path archive = packages() / file_name;
    skinpane::fixture::write_skin_package(archive, skin);
    return archive;
  }

  TableView* table() const { return find_as<TableView>("skinList"); }
  platform::ui::CheckBox* check_box(const std::string& identifier) const {
    return find_as<platform::ui::CheckBox>(identifier);
  }
  platform::ui::PopUpButton* layout() const { return find_as<platform::ui::PopUpButton>("layout"); }

  // Each row's name, author, version and date.
  std::vector<std::vector<std::string>> rows() const {
    std::vector<std::vector<std::string>> shown;
    TableView* list = table();
    for (int row = 0; row < list->data_source()->number_of_rows(*list); ++row) {
      std::vector<std::string> cells;
      for (const char* column : {"NAME", "AUTHOR", "VERSION", "DATE"}) {
        cells.push_back(list->data_source()->object_value(*list, column, row).value_or("<none>"));
      }
      shown.push_back(cells);
    }
    return shown;
  }
  std::string image_name(const char* column, int row) const {
    TableView* list = table();
    const auto image = list->data_source()->image_value(*list, column, row);
    return image ? image->name : "<none>";
  }
  // Matches the first column, the skin's name; -1 when absent, which tests use both to select a
  // row and to prove a row is gone.
  int row_named(const std::string& name) const {
    const auto shown = rows();
    for (std::size_t row = 0; row < shown.size(); ++row) {
      if (shown[row][0] == name) return static_cast<int>(row);
    }
    return -1;
  }

  // Chooses `file` in the open panel of the add button and waits for the panel's sheet to end.
  void add_through_panel(const fs::path& file) {
    // The panel's answer is queued before the click, because the click opens the panel as a sheet.
    ASSERT_EQ(command("answer open-panel " + file.string()), "ok");
    ASSERT_TRUE(click("addSkin"));
    // Waits until the sheet is gone, then calls settle() before the caller checks anything.
    ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
    settle();
  }

  Dictionary prefs_;
  kepskin::LogSink previous_sink_;
};

TEST_F(SkinPaneTest, EmptySettingsShowNoSkinChosenWithTheControlsOff) {
  show();
  EXPECT_FALSE(check_box("enableDaruzSkin")->is_on());
  EXPECT_FALSE(check_box("hideStatusBar")->is_on());
  EXPECT_FALSE(find_as<platform::ui::Button>("addSkin")->is_enabled());
  EXPECT_FALSE(find_as<platform::ui::Button>("removeSkin")->is_enabled());
  EXPECT_TRUE(check_box("hideStatusBar")->is_enabled());
  EXPECT_EQ(layout()->index_of_selected_item(), 0);
  // 118 goes with the horizontal layout, item 0; 188 with the vertical layout, item 1.
  EXPECT_EQ(table()->row_height(), 118);
  EXPECT_EQ(table()->selected_row(), -1);
  // Showing the pane created the skin folder, which SetUp didn't make.
  EXPECT_TRUE(fs::is_directory(skins()));
  // The layout box chooses nothing while skins are off.
  EXPECT_FALSE(layout()->choose_item(1));
  EXPECT_EQ(layout()->index_of_selected_item(), 0);
  EXPECT_EQ(table()->row_height(), 118);

  // Turning skins on frees the list's controls.
  check_box("enableDaruzSkin")->perform_click();
  EXPECT_TRUE(find_as<platform::ui::Button>("addSkin")->is_enabled());
  EXPECT_TRUE(find_as<platform::ui::Button>("removeSkin")->is_enabled());
  // With skins on, the layout box accepts item 1 and the rows grow to the vertical height.
  EXPECT_TRUE(layout()->choose_item(1));
  EXPECT_EQ(table()->row_height(), 188);
}

TEST_F(SkinPaneTest, SettingsChooseTheRowTheLayoutAndTheSwitches) {
  std::string why;
  for (const char* name : {"Blue.ssf", "Green.ssf"}) {
    SkinPackage skin;
    // The stem gives each skin the name "Blue" or "Green".
    skin.name = fs::path(name).stem().string();
    ASSERT_FALSE(skinpane::install_skin(package(name, skin), skins(), &why).empty()) << why;
  }
  struct Case {
    const char* what;
    std::optional<std::string> skin_path;
    std::int64_t layout;
    int selected;
    double row_height;
    const char* preview;
  };
  // The layout value 7 in the last case shows the vertical height and previews, like 1.
  const Case cases[] = {
      {"exact path, vertical", (skins() / "Green.ssf").string(), 1, 1, 188, "__PreviewV.png"},
      {"exact path, horizontal", (skins() / "Blue.ssf").string(), 0, 0, 118, "__PreviewH.png"},
      {"another case names another file", (skins() / "green.ssf").string(), 0, -1, 118, "__PreviewH.png"},
      {"no path", std::nullopt, 7, -1, 188, "__PreviewV.png"},
  };
  // Shown once; every case reloads the same pane with reloadPrefs, in this order.
  show();
  for (const Case& test : cases) {
    Dictionary settings;
    if (test.skin_path) settings.set("SkinPath", Value(*test.skin_path));
    settings.set("SkinLayout", Value(test.layout));
    settings.set("EnableDaruzSkin", Value(true));
    settings.set("HideDaruzStatusBar", Value(true));
    pane_->reloadPrefs(settings);
    EXPECT_EQ(table()->selected_row(), test.selected) << test.what;
    EXPECT_EQ(table()->row_height(), test.row_height) << test.what;
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(image_name("PREVIEW", row), test.preview) << test.what;
      // Only the selected row shows the check mark; with no selection, no row does.
      EXPECT_EQ(image_name("CHECKED", row), row == test.selected ? "KEPDict.png" : "<none>") << test.what;
    }
    EXPECT_TRUE(check_box("enableDaruzSkin")->is_on()) << test.what;
    EXPECT_TRUE(check_box("hideStatusBar")->is_on()) << test.what;
  }
  // The rows come from each skin's [General] information, in this order.
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Blue", "Someone", "2.0", "2024-05-01"},
                                                           {"Green", "Someone", "2.0", "2024-05-01"}}));
}

TEST_F(SkinPaneTest, SavingWritesTheChosenSkinOrOnlyTheLayoutWhenNoneIsChosen) {
  std::string why;
  ASSERT_FALSE(skinpane::install_skin(package("Blue.ssf"), skins(), &why).empty()) << why;
  Dictionary settings;
  // A path outside the list selects no row, as the assertion below shows.
  settings.set("SkinPath", Value("/elsewhere/Old.ssf"));
  settings.set("EnableDaruzSkin", Value(true));
  settings.set("HideDaruzStatusBar", Value(false));
  show(settings);
  ASSERT_EQ(table()->selected_row(), -1);
  // With no row chosen, saving changes only SkinLayout and keeps the loaded SkinPath, even though
  // no row names it.
  layout()->choose_item(1);
  pane_->savePrefs(prefs_);
  Dictionary expected = settings;
  expected.set("SkinLayout", Value(std::int64_t{1}));
  EXPECT_EQ(prefs_, expected);

  table()->select_row(0);
  // The switch was loaded off, so one click turns it on.
  check_box("hideStatusBar")->perform_click();
  pane_->savePrefs(prefs_);
  EXPECT_EQ(prefs_.find("SkinPath")->string_value(), (skins() / "Blue.ssf").string());
  EXPECT_EQ(prefs_.find("EnableDaruzSkin")->bool_value(), true);
  EXPECT_EQ(prefs_.find("HideDaruzStatusBar")->bool_value(), true);
  // The layout chosen before the selection still holds.
  EXPECT_EQ(prefs_.find("SkinLayout")->integer_value(), 1);
}

TEST_F(SkinPaneTest, TheLayoutBoxSwitchesRowHeightAndEveryPreview) {
  std::string why;
  ASSERT_FALSE(skinpane::install_skin(package("Blue.ssf"), skins(), &why).empty()) << why;
  ASSERT_FALSE(skinpane::install_skin(package("Green.ssf"), skins(), &why).empty()) << why;
  Dictionary settings;
  settings.set("EnableDaruzSkin", Value(true));
  show(settings);
  const struct {
    int item;
    double height;
    const char* preview;
  } steps[] = {{1, 188, "__PreviewV.png"}, {0, 118, "__PreviewH.png"}};
  for (const auto& step : steps) {
    // Choosing a layout updates the row height and the previews of every row together.
    ASSERT_TRUE(layout()->choose_item(step.item));
    EXPECT_EQ(table()->row_height(), step.height);
    EXPECT_EQ(image_name("PREVIEW", 0), step.preview);
    EXPECT_EQ(image_name("PREVIEW", 1), step.preview);
  }
}

TEST_F(SkinPaneTest, TheOpenPanelInstallsTheChosenPackageWithBothPreviews) {
  Dictionary settings;
  settings.set("EnableDaruzSkin", Value(true));
  show(settings);
  SkinPackage skin;
  skin.name = "Chosen";
  // The package sits in its own subfolder, so the remembered import folder can be told apart from
  // the packages folder.
  fs::create_directories(packages() / "from");
  const fs::path archive = packages() / "from/Chosen.ssf";
  skinpane::fixture::write_skin_package(archive, skin);
  add_through_panel(archive);

  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Chosen", "Someone", "2.0", "2024-05-01"}}));
  // Installed under its file name, and the only thing in the skin folder.
  EXPECT_EQ(names_in(skins()), std::vector<std::string>{"Chosen.ssf"});
  for (const char* preview : {"__PreviewH.png", "__PreviewV.png"}) {
    EXPECT_TRUE(platform::gfx::load_image(skins() / "Chosen.ssf" / preview, nullptr)) << preview;
  }
  // The chosen package is left where it was.
  EXPECT_TRUE(fs::exists(archive));
  // The folder it came from is where the next panel starts.
  EXPECT_EQ(defaults_->string("LAST_SKIN_IMPORT_DIR"), (packages() / "from").string());
}

// Files dropped on the list: the packages among them are installed in the order dropped, each
// with both previews, and the rest passed over.
TEST_F(SkinPaneTest, ADropOfThreeFilesInstallsTheTwoPackages) {
  Dictionary settings;
  settings.set("EnableDaruzSkin", Value(true));
  show(settings);
  SkinPackage first;
  first.name = "First";
  SkinPackage second;
  second.name = "Second";
  const fs::path note = packages() / "notes.txt";
  panekit_test::write_file(note, "not a skin");
  // The drop command takes the paths separated by spaces, in drop order, with the text file
  // between the two packages.
  const std::string dropped =
      package("First.ssf", first).string() + " " + note.string() + " " + package("Second.ssf", second).string();
  const platform::ui::Rect list = table()->bounds();
  // The list's centre is turned into window coordinates, so the drop lands on the list.
  const platform::ui::Point middle = table()->convert_to_window({list.width / 2, list.height / 2});
  const std::string at = std::to_string(static_cast<int>(middle.x)) + " " + std::to_string(static_cast<int>(middle.y));
  EXPECT_EQ(command("drop Preferences " + at + " " + dropped), "ok");
  settle();

  EXPECT_EQ(names_in(skins()), (std::vector<std::string>{"First.ssf", "Second.ssf"}));
  for (const char* skin : {"First.ssf", "Second.ssf"}) {
    for (const char* preview : {"__PreviewH.png", "__PreviewV.png"}) {
      EXPECT_TRUE(platform::gfx::load_image(skins() / skin / preview, nullptr)) << skin << preview;
    }
  }
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_NE(row_named("First"), -1);
  EXPECT_NE(row_named("Second"), -1);
  // The text file is passed over without an error window.
  EXPECT_EQ(window("SkinError"), nullptr);
}

TEST_F(SkinPaneTest, ASourceInsideTheSkinFolderOrAFailedReinstallKeepsTheInstalledSkin) {
  std::string why;
  ASSERT_FALSE(skinpane::install_skin(package("Blue.ssf"), skins(), &why).empty()) << why;
  Dictionary settings;
  settings.set("EnableDaruzSkin", Value(true));
  show(settings);
  const std::string installed_ini = panekit_test::read_file(skins() / "Blue.ssf/skin.ini");
  // A replacement package for Blue.ssf with a nearly empty skin.ini and an entry leading out of
  // the folder.
  kepskin::testing::write_zip(packages() / "Blue.ssf", {{"skin.ini", "[General]\n"}, {"../escaped", "owned"}});

  // First the installed folder itself as the source, then the bad package of the same name.
  for (const fs::path& source : {skins() / "Blue.ssf", packages() / "Blue.ssf"}) {
    add_through_panel(source);
    // Neither attempt may touch the installed skin.ini.
    EXPECT_EQ(panekit_test::read_file(skins() / "Blue.ssf/skin.ini"), installed_ini) << source;
    EXPECT_EQ(names_in(skins()), std::vector<std::string>{"Blue.ssf"}) << source;
    EXPECT_EQ(rows().size(), 1u) << source;
    // The failure is told, naming the source.
    auto* alert = dynamic_cast<platform::ui::Alert*>(window("SkinError"));
    ASSERT_NE(alert, nullptr) << source;
    // The error text must contain the source's full path.
    EXPECT_NE(alert->informative_text().find(source.string()), std::string::npos) << alert->informative_text();
  }
  EXPECT_FALSE(fs::exists(data() / "escaped"));
  EXPECT_FALSE(fs::exists(skins() / "escaped"));
}

// Installing a skin rebuilds the list in name order; the chosen skin stays chosen by its folder,
// whichever row it lands on, and so does what saving writes.
TEST_F(SkinPaneTest, InstallingASkinKeepsTheChosenOneChosen) {
  std::string why;
  SkinPackage blue;
  blue.name = "B";
  ASSERT_FALSE(skinpane::install_skin(package("B.ssf", blue), skins(), &why).empty()) << why;
  Dictionary settings;
  settings.set("EnableDaruzSkin", Value(true));
  settings.set("SkinPath", Value((skins() / "B.ssf").string()));
  show(settings);
  // The stored path selects row 0, the only row.
  ASSERT_EQ(table()->selected_row(), 0);

  SkinPackage first;
  first.name = "A";
  // "A" sorts before "B", so B moves to row 1 and the selection must follow it.
  add_through_panel(package("A.ssf", first));
  ASSERT_EQ(rows().size(), 2u);
  ASSERT_EQ(row_named("A"), 0);
  EXPECT_EQ(table()->selected_row(), row_named("B"));
  EXPECT_EQ(image_name("CHECKED", row_named("B")), "KEPDict.png");
  EXPECT_EQ(image_name("CHECKED", row_named("A")), "<none>");
  pane_->savePrefs(prefs_);
  // Saving names B's folder, not whatever skin now sits on the old row.
  EXPECT_EQ(prefs_.find("SkinPath")->string_value(), (skins() / "B.ssf").string());

  // With nothing chosen, an install chooses nothing either.
  table()->select_row(-1);
  SkinPackage other;
  other.name = "C";
  // The skin folder's first entry by file name, yet still nothing is chosen.
  add_through_panel(package("0.ssf", other));
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(table()->selected_row(), -1);
}

// Two installed skins, Blue and Green, shown with skins on so the remove button works.
class RemoveTest : public SkinPaneTest {
 protected:
  void SetUp() override {
    SkinPaneTest::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    for (const char* name : {"Blue", "Green"}) {
      SkinPackage skin;
      skin.name = name;
      ASSERT_FALSE(skinpane::install_skin(package(std::string(name) + ".ssf", skin), skins(), &why).empty()) << why;
    }
    Dictionary settings;
    settings.set("EnableDaruzSkin", Value(true));
    show(settings);
  }
  // nullptr when the click fails or no "DeleteSkin" window appears.
  platform::ui::Alert* ask_to_remove(const std::string& name) {
    table()->select_row(row_named(name));
    if (!click("removeSkin")) return nullptr;
    return dynamic_cast<platform::ui::Alert*>(window("DeleteSkin"));
  }
};

TEST_F(RemoveTest, TheQuestionNamesTheFolderAndNoKeepsIt) {
  // Both the No button and the Return key, which presses the default button, must keep the skin.
  for (const char* answer : {"BUTTON_NO", "return"}) {
    auto* question = ask_to_remove("Blue");
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->informative_text().find((skins() / "Blue.ssf").string()), std::string::npos);
    // No is the default button.
    EXPECT_EQ(question->default_button(), "BUTTON_NO");
    std::string error;
    if (std::string(answer) == "return") {
      question->key_down("\r");
    } else {
      ASSERT_TRUE(question->click_view(answer, &error)) << error;
    }
    // The question runs as a sheet; waiting until it is gone shows the answer has been handled.
    ASSERT_TRUE(run_until([&] { return window_->attached_sheet() == nullptr; }));
    settle();
    EXPECT_TRUE(fs::exists(skins() / "Blue.ssf/skin.ini")) << answer;
    EXPECT_EQ(rows().size(), 2u) << answer;
  }
}

// The skin asked about is fixed when the question opens; moving the selection to Green before
// answering changes nothing.
TEST_F(RemoveTest, YesRemovesTheAskedSkinEvenWhenTheSelectionMovedMeanwhile) {
  auto* question = ask_to_remove("Blue");
  ASSERT_NE(question, nullptr);
  table()->select_row(row_named("Green"));
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
  // Checked with run_until rather than straight away, waiting for the list to shrink to one row.
  ASSERT_TRUE(run_until([&] { return rows().size() == 1; }));
  EXPECT_EQ(names_in(skins()), std::vector<std::string>{"Green.ssf"});
  EXPECT_EQ(rows()[0][0], "Green");
  // The selection stays on the skin it was on.
  EXPECT_EQ(table()->selected_row(), 0);
}

// The chosen skin removed: the settings no longer name a folder that is gone, nor draw with a
// skin; removing another one leaves them alone.
TEST_F(RemoveTest, RemovingTheChosenSkinClearsTheSkinSettings) {
  struct Case {
    const char* removed;
    bool clears;
  };
  // Green first, which must leave the settings alone; then Blue, the stored skin, which must clear
  // them.
  for (const Case& test : {Case{"Green", false}, Case{"Blue", true}}) {
    Dictionary settings;
    settings.set("EnableDaruzSkin", Value(true));
    settings.set("SkinPath", Value((skins() / "Blue.ssf").string()));
    // Each case reloads the same settings, so both start with Blue chosen and skins on.
    pane_->reloadPrefs(settings);
    ASSERT_EQ(table()->selected_row(), row_named("Blue"));
    auto* question = ask_to_remove(test.removed);
    ASSERT_NE(question, nullptr) << test.removed;
    // The user looked at the other skin, then chose the stored one again before answering.
    table()->select_row(row_named("Blue"));
    std::string error;
    ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
    ASSERT_TRUE(run_until([&] { return row_named(test.removed) == -1; })) << test.removed;
    // Saved into the local dictionary, so the results come from this save alone.
    pane_->savePrefs(settings);
    if (test.clears) {
      EXPECT_EQ(settings.find("SkinPath"), nullptr);
      // SkinPath is gone and skins are turned off, matching the switch on screen.
      EXPECT_EQ(settings.find("EnableDaruzSkin")->bool_value(), false);
      EXPECT_FALSE(check_box("enableDaruzSkin")->is_on());
    } else {
      EXPECT_EQ(settings.find("SkinPath")->string_value(), (skins() / "Blue.ssf").string());
      EXPECT_EQ(settings.find("EnableDaruzSkin")->bool_value(), true);
    }
  }
}

TEST_F(RemoveTest, ASkinWhoseFolderCannotBeRemovedKeepsItsRowAndSaysSo) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser removes folders whatever their modes";
  // A read-only skin folder, so removing Blue.ssf from it fails.
  ASSERT_EQ(::chmod(skins().c_str(), 0555), 0);
  auto* question = ask_to_remove("Blue");
  ASSERT_NE(question, nullptr);
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
  // The failure shows the "SkinError" window; the modes are then put back so the scratch folder
  // can be cleared.
  ASSERT_TRUE(run_until([&] { return window("SkinError") != nullptr; }));
  ::chmod(skins().c_str(), 0755);
  // The row and the files remain.
  EXPECT_NE(row_named("Blue"), -1);
  EXPECT_TRUE(fs::exists(skins() / "Blue.ssf/skin.ini"));
}

TEST_F(RemoveTest, AnAnswerAfterThePaneWentDoesNothing) {
  auto* question = ask_to_remove("Blue");
  ASSERT_NE(question, nullptr);
  std::string error;
  ASSERT_TRUE(question->click_view("BUTTON_YES", &error)) << error;
  // The answer was clicked, but the pane is dropped before it is handled.
  panes_.clear();  // the program ends before its loop hands the answer over
  // The fixture's pointer is cleared too, so nothing still refers to the pane that was dropped.
  pane_ = nullptr;
  settle();
  // Whatever settle() ran afterwards, the skin is still there.
  EXPECT_TRUE(fs::exists(skins() / "Blue.ssf/skin.ini"));
}

}  // namespace
}  // namespace skinpane_test
