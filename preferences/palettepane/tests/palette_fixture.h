// The candidate appearance pane as the preferences program holds it: the staged bundle loaded
// through the plug-in loader, the staged built-in schemes, a scratch home for the user's, and
// the preferences window with the pane's view in it, driven through its controls. Shared by the
// pane's tests and its sweep.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/surface.h"
#include "platform/plist.h"
#include "platform/tests/test_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/radio_matrix.h"
#include "platform/ui/slider.h"
#include "platform/ui/table_view.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace palettepane_test {

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::CheckBox;
using platform::ui::PopUpButton;
using platform::ui::RadioMatrix;
using platform::ui::TableView;
using platform::ui::TextField;

inline const std::vector<std::string> kBuiltIn = {"Default", "Paper", "Ocean", "Amber"};

class PalettePaneTest : public panekit_test::PaneFixture {
 protected:
  void SetUp() override {
    root_env_.emplace("KEP_ROOT", KEP_STAGED_ROOT);
    platform::files::reset_root_cache();
    start_pane(KEP_PALETTE_PANE_BUNDLE);
    if (HasFatalFailure()) return;
    show_in_window("Preferences", 420);
  }

  void TearDown() override {
    stop_pane();
    root_env_.reset();
    platform::files::reset_root_cache();
  }

  fs::path user_schemes() const { return home() / "Library/KEP/scheme.plist"; }

  // Shows the pane with these settings, as after a restore when it was shown already.
  void load(Dictionary prefs) {
    prefs_ = std::move(prefs);
    pane_->reloadPrefs(prefs_);
    pane_->loadPrefs(prefs_);
  }
  Dictionary save() {
    Dictionary saved;
    pane_->savePrefs(saved);
    return saved;
  }

  TextField* field(const std::string& id) const { return find_as<TextField>(id); }
  CheckBox* check_box(const std::string& id) const { return find_as<CheckBox>(id); }
  PopUpButton* popup(const std::string& id) const { return find_as<PopUpButton>(id); }
  RadioMatrix* hotkey() const { return find_as<RadioMatrix>("hotkey"); }
  platform::ui::Slider* slider() const { return find_as<platform::ui::Slider>("opacity"); }
  // A click on the opacity slider's track where `value` lies, as a person moves it.
  void click_opacity_at(double value) {
    platform::ui::Slider* opacity = slider();
    const double was = opacity->double_value();
    opacity->set_double_value(value);
    const platform::ui::Point at = opacity->convert_to_window(opacity->knob_centre());
    opacity->set_double_value(was);
    window_->handle_mouse({platform::ui::MouseEventType::Down, at});
    window_->handle_mouse({platform::ui::MouseEventType::Up, at});
  }
  platform::ui::View* previewer() const { return find("previewer"); }
  // What the preview shows, as the window's state says it.
  Dictionary preview_state() const {
    return *previewer()->describe().as_dictionary();
  }
  std::string preview_text(const std::string& key) const {
    const Dictionary state = preview_state();
    const Value* value = state.find(key);
    return value != nullptr ? value->string_value().value_or("") : "<none>";
  }

  platform::ui::Window* scheme_panel() const { return window("ColorSchemePanel"); }
  TableView* scheme_table() const {
    return dynamic_cast<TableView*>(find_in("ColorSchemePanel", "colorSchemeList"));
  }
  std::vector<std::string> scheme_rows() const {
    std::vector<std::string> names;
    TableView* table = scheme_table();
    for (int row = 0; row < table->number_of_rows(); ++row) {
      names.push_back(table->data_source()->object_value(*table, "NAME", row).value_or("?"));
    }
    return names;
  }
  void type_in_panel(const std::string& characters) {
    for (const auto& event : platform::ui::key_events_for_characters(characters)) {
      scheme_panel()->handle_key(event);
    }
  }

  // The preview drawn on a transparent picture of its size.
  platform::gfx::Surface draw_preview() const {
    platform::ui::View* view = previewer();
    auto picture = platform::gfx::Surface::create(static_cast<int>(view->frame().width),
                                                  static_cast<int>(view->frame().height));
    EXPECT_TRUE(picture);
    platform::gfx::Canvas canvas(*picture, platform::gfx::Orientation::y_up);
    view->draw(canvas);
    return *picture;
  }

  std::optional<platform::testing_support::ScopedEnv> root_env_;
  Dictionary prefs_;
};

}  // namespace palettepane_test
