// The menu shortcut pane as the preferences program holds it: the staged bundle loaded through
// the plug-in loader, its view in a window, the fields driven by the window's control commands
// as kep-ui sends them, and read back as the window's state shows them. Shared by the pane's
// tests and its sweep.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "platform/plist.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "preferences/panekit/testing/pane_fixture.h"

namespace hotkeypane_test {

using platform::plist::Dictionary;
using platform::plist::Value;

inline constexpr const char* kDefaultSetting = "1001S|1001Y|00000|00000|00000|1001Q|0001 ";
// The pane's own texts, as its strings file gives them.
inline constexpr const char* kNone = "None";
inline constexpr const char* kPressKey = "Press a key";
inline constexpr const char* kSpace = "SPACE";

class HotkeyPaneTest : public panekit_test::PaneFixture {
 protected:
  void SetUp() override {
    start_pane(KEP_HOTKEY_PANE_BUNDLE);
    if (HasFatalFailure()) return;
    show_in_window("HotkeyPaneTest", 340);
  }
  void TearDown() override { stop_pane(); }

  // The pane shows these settings (again, when it was shown).
  void load(std::optional<std::string> setting) {
    prefs_ = Dictionary();
    if (setting) prefs_.set("MenuShortcut", Value(*setting));
    pane_->reloadPrefs(prefs_);
    pane_->loadPrefs(prefs_);
  }
  std::optional<std::string> saved() {
    Dictionary written;
    pane_->savePrefs(written);
    const Value* value = written.find("MenuShortcut");
    if (value == nullptr || value->as_string() == nullptr) return std::nullopt;
    return *value->as_string();
  }

  platform::ui::View* field(int number) const { return find("hotkey" + std::to_string(number)); }
  // What the field's state says, as the window writes it.
  Dictionary described(int number) const {
    platform::ui::View* view = field(number);
    if (view == nullptr) return {};
    const Value shows = view->describe();
    return shows.as_dictionary() != nullptr ? *shows.as_dictionary() : Dictionary();
  }
  std::string shown(int number) const {
    const Dictionary shows = described(number);
    const Value* text = shows.find("text");
    return text != nullptr ? text->string_value().value_or("<not text>") : "<none>";
  }
  bool recording(int number) const {
    const Dictionary shows = described(number);
    const Value* value = shows.find("recording");
    return value != nullptr && value->bool_value().value_or(false);
  }
  std::array<std::string, 7> all_shown() const {
    std::array<std::string, 7> texts;
    for (int number = 1; number <= 7; ++number) texts[number - 1] = shown(number);
    return texts;
  }

  // The field's middle in the window's points, where kep-ui clicks.
  std::string middle_of(int number) const {
    platform::ui::View* view = field(number);
    const platform::ui::Rect box = view->bounds();
    const platform::ui::Point middle =
        view->convert_to_window({box.width / 2, box.height / 2});
    return std::to_string(middle.x) + " " + std::to_string(middle.y);
  }
  void ok(const std::string& command_text) {
    EXPECT_EQ(command(command_text), "ok") << command_text;
  }
  void double_click(int number) { ok("double Preferences " + middle_of(number)); }
  void single_click(int number) {
    ok("down Preferences " + middle_of(number));
    ok("up Preferences " + middle_of(number));
  }

  Dictionary prefs_;
};

}  // namespace hotkeypane_test
