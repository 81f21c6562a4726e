// The advanced pane as the preferences program holds it: the staged bundle loaded through the
// plug-in loader, a scratch home, and the preferences window with the pane's view in it, driven
// by clicks and keys. Shared by the pane's tests and the punctuation map editor's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace advpane_test {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::TableView;

inline constexpr const char* kKeyPanel = "KeyMapPanel";
inline constexpr const char* kSilentPanel = "SilentListPanel";

class AdvancedPaneTest : public panekit_test::PaneFixture {
 protected:
  void SetUp() override {
    start_pane(KEP_ADVANCED_PANE_BUNDLE, /*with_defaults=*/false);
    if (HasFatalFailure()) return;
    show_in_window("AdvancedPaneTest", 460);
  }
  void TearDown() override { stop_pane(); }

  fs::path data() const { return home() / "Library/KEP"; }
  fs::path punct_def() const { return data() / "punct.def"; }
  fs::path scratch() const { return temp_.path() / "scratch"; }

  // The pane's text for `key`, from the strings of its staged bundle.
  static std::string pane_text(const std::string& key) {
    std::error_code error;
    const fs::path strings = panekit_test::LoadedBundle::get(KEP_ADVANCED_PANE_BUNDLE).path() /
                             "Contents/Resources/English.lproj/Localizable.strings";
    std::optional<Value> read = platform::plist::read_file(strings, error);
    const Value* text = read && read->as_dictionary() ? read->as_dictionary()->find(key) : nullptr;
    return text != nullptr ? text->string_value().value_or("") : "<no text " + key + ">";
  }

  // Shows the pane with these settings (again, as after a restore, when it was shown).
  void load(const Dictionary& prefs) {
    prefs_ = prefs;
    pane_->reloadPrefs(prefs_);
    pane_->loadPrefs(prefs_);
  }

  platform::ui::CheckBox* box(const std::string& identifier) const {
    return find_as<platform::ui::CheckBox>(identifier);
  }
  platform::ui::Button* button_in(const std::string& window_name, const std::string& id) const {
    return find_in_as<platform::ui::Button>(window_name, id);
  }
  platform::ui::Alert* alert(const std::string& name) const {
    return dynamic_cast<platform::ui::Alert*>(window(name));
  }
  bool is_sheet_open(const std::string& name) const {
    return window(name) != nullptr && window(name)->is_sheet();
  }

  TableView* table_in(const std::string& window_name, const std::string& id) const {
    return find_in_as<TableView>(window_name, id);
  }
  // The texts of a table's column, row by row.
  static std::vector<std::string> column_of(TableView& table, const std::string& column) {
    std::vector<std::string> texts;
    for (int row = 0; row < table.data_source()->number_of_rows(table); ++row) {
      texts.push_back(table.data_source()->object_value(table, column, row).value_or("<none>"));
    }
    return texts;
  }

  // A click (or the second press of a double click) in the middle of a cell of a window's table.
  void click_cell(const std::string& window_name, TableView& table, const std::string& column,
                  int row, int click_count = 1) {
    table.scroll_row_to_visible(row);
    const std::optional<platform::ui::Rect> cell = table.frame_of_cell(column, row);
    ASSERT_TRUE(cell) << row;
    const platform::ui::Point middle = table.convert_to_window(
        platform::ui::Point{cell->x + cell->width / 2, cell->y + cell->height / 2});
    platform::ui::Window* target = window(window_name);
    target->handle_mouse({platform::ui::MouseEventType::Down, middle, click_count});
    target->handle_mouse({platform::ui::MouseEventType::Up, middle, click_count});
  }
  void type_in(const std::string& window_name, const std::string& characters) {
    for (const auto& event : platform::ui::key_events_for_characters(characters)) {
      window(window_name)->handle_key(event);
    }
  }
  // An application bundle (a folder) in the scratch folder.
  fs::path make_app(const std::string& name) {
    fs::create_directories(scratch() / name / "Contents");
    return scratch() / name;
  }
  // Adds applications to the open silent list sheet through its open panel, answered with
  // `apps`, and waits for the panel to end.
  void choose_apps(const std::vector<fs::path>& apps) {
    std::string answer = "answer open-panel";
    for (const fs::path& app : apps) {
      std::string escaped;
      for (char c : app.string()) {
        if (c == ' ' || c == '\\') escaped += '\\';
        escaped += c;
      }
      answer += " " + escaped;
    }
    ASSERT_EQ(command(answer), "ok");
    ASSERT_TRUE(click_in(kSilentPanel, "addAppToSilentList"));
    ASSERT_TRUE(run_until([&] {
      auto* panel = window("AddAppOpenPanel");
      return panel != nullptr && !panel->is_visible();
    }));
    settle();
  }
  void press_escape(const std::string& window_name) {
    window(window_name)->handle_key(platform::ui::key_event_for_code(platform::imk::kKeyEscape, 0));
  }

  Dictionary prefs_;
};

}  // namespace advpane_test
