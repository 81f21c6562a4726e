// The double-pinyin pane as the preferences program holds it: the staged bundle loaded through
// the plug-in loader, the staged root for the shipped schemes, a scratch home for the user's,
// and the preferences window with the pane's view in it, driven by clicks and keys. Shared by
// the pane's tests and its sweep.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/plist.h"
#include "platform/tests/test_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace dpypane_test {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::TableView;

inline const std::vector<std::string> kShipped = {"weiruan.spc", "xiaohe.spc",
                                                  "ziguang.spc", "ziranma.spc"};

using panekit_test::names_in;
using panekit_test::read_file;
using panekit_test::write_file;

// The pane's staged bundle, loaded once.
struct LoadedBundle {
  static panekit_test::LoadedBundle& get() {
    return panekit_test::LoadedBundle::get(KEP_DOUBLEPINYIN_PANE_BUNDLE);
  }
};

class DoublePinyinPaneTest : public panekit_test::PaneFixture {
 protected:
  void SetUp() override {
    fs::create_directories(data());
    root_env_.emplace("KEP_ROOT", KEP_STAGED_ROOT);
    platform::files::reset_root_cache();
    start_pane(KEP_DOUBLEPINYIN_PANE_BUNDLE, /*with_defaults=*/false);
    if (HasFatalFailure()) return;
    show_in_window("DoublePinyinPaneTest", 420);
  }

  void TearDown() override {
    stop_pane();
    root_env_.reset();
    platform::files::reset_root_cache();
  }

  fs::path data() const { return home() / "Library/KEP"; }
  static fs::path shipped_folder() {
    return fs::path(KEP_STAGED_ROOT) / "Library/Input Methods/IMKKEP.app/Contents/Resources";
  }

  template <typename T>
  T* find(const std::string& identifier) const {
    return dynamic_cast<T*>(window_->find_view(identifier));
  }
  TableView* table() const { return find<TableView>("schemeList"); }
  platform::ui::TextView* content() const { return find<platform::ui::TextView>("content"); }
  platform::ui::CheckBox* check_box() const {
    return find<platform::ui::CheckBox>("enableDoublePinyin");
  }
  platform::ui::Alert* alert(const std::string& name) const {
    return dynamic_cast<platform::ui::Alert*>(registry_.find(name));
  }

  // Shows the pane with these settings (again, as after a restore, when it was shown).
  void load(bool enabled, std::optional<std::string> chosen) {
    prefs_ = Dictionary();
    prefs_.set("EnableDoublePinyin", Value(enabled));
    if (chosen) prefs_.set("SPC", Value(*chosen));
    pane_->reloadPrefs(prefs_);
    pane_->loadPrefs(prefs_);
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> names;
    TableView* list = table();
    for (int row = 0; row < list->data_source()->number_of_rows(*list); ++row) {
      names.push_back(list->data_source()->object_value(*list, "FILE", row).value_or("<none>"));
    }
    return names;
  }
  int row_of(const std::string& name) const {
    const std::vector<std::string> shown = rows();
    const auto found = std::find(shown.begin(), shown.end(), name);
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
  }

  // A click (or the second press of a double click) in the middle of a cell.
  void click_cell(int row, const char* column = "FILE", int click_count = 1) {
    TableView* list = table();
    list->scroll_row_to_visible(row);
    const std::optional<platform::ui::Rect> cell = list->frame_of_cell(column, row);
    ASSERT_TRUE(cell) << row;
    const platform::ui::Point middle = list->convert_to_window(
        platform::ui::Point{cell->x + cell->width / 2, cell->y + cell->height / 2});
    window_->handle_mouse({platform::ui::MouseEventType::Down, middle, click_count});
    window_->handle_mouse({platform::ui::MouseEventType::Up, middle, click_count});
  }
  void click(const std::string& identifier) {
    std::string error;
    ASSERT_TRUE(window_->click_view(identifier, &error)) << error;
  }
  void type(const std::string& characters) {
    for (const auto& event : platform::ui::key_events_for_characters(characters)) {
      window_->handle_key(event);
    }
  }
  // Types into the scheme's text as a person does: a click in it, then the keys.
  void type_in_content(const std::string& characters) {
    ASSERT_TRUE(window_->make_first_responder(content()));
    type(characters);
  }
  // Renames the row by editing its name in place: a double click, the name, Return.
  void rename(int row, const std::string& name) {
    click_cell(row);
    click_cell(row, "FILE", 2);
    ASSERT_TRUE(table()->is_editing());
    type(name + "\r");
  }
  std::optional<platform::testing_support::ScopedEnv> root_env_;
  Dictionary prefs_;
};

}  // namespace dpypane_test
