#include "preferences/hotkeypane/hotkey_controller.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "preferences/hotkeypane/pane_texts.h"

namespace hotkeypane {

using platform::plist::Dictionary;
using platform::plist::Value;
using platform::ui::Rect;

namespace {

constexpr double kWidth = 500;
constexpr double kHeight = 300;
constexpr double kRowHeight = 36;
constexpr double kFirstRowTop = kHeight - 28;
constexpr double kFieldHeight = 24;

// The commands of the input menu, in the order of the setting's entries.
constexpr std::array<const char*, kShortcutCount> kCommandTexts = {
    "MENU_FULL_PUNCT", "MENU_FULL_ROMAN", "MENU_FULL_SPACE", "MENU_PINYIN",
    "MENU_DOUBLE_PINYIN", "MENU_SILENT", "MENU_TRADITIONAL"};

// Puts the entry into the field; an entry that is not five characters leaves it as it is.
void apply_entry(HotField& field, std::string_view entry) {
  const LoadedEntry loaded = read_entry(entry);
  if (loaded.action == LoadedEntry::Action::Keep) return;
  // A key that cannot be stored leaves none rather than the one shown before.
  field.clear();
  if (loaded.action == LoadedEntry::Action::Clear) return;
  field.setModifier(loaded.modifiers);
  if (loaded.key) field.setKey(std::string(1, *loaded.key));
  field.setDisplayString();
}

}  // namespace

HotkeyController::HotkeyController() : ViewPane("HOTKEY_PANE_NAME", "Hotkey.png") {}

void HotkeyController::forget_controls() {
  _clearShortCut = nullptr;
  _hotfields.fill(nullptr);
}

void HotkeyController::build_view() {
  auto view = std::make_unique<HotkeyView>(Rect{0, 0, kWidth, kHeight}, this);
  view->set_identifier("hotkeyPane");
  auto buttons = std::make_unique<platform::ui::View>(
      Rect{390, kFirstRowTop - kShortcutCount * kRowHeight, 90, kShortcutCount * kRowHeight});
  buttons->set_identifier("clearShortCut");

  for (std::size_t row = 0; row < kShortcutCount; ++row) {
    const std::string number = std::to_string(row + 1);
    const double y = kFirstRowTop - static_cast<double>(row + 1) * kRowHeight +
                     (kRowHeight - kFieldHeight) / 2;

    auto label = std::make_unique<platform::ui::TextField>(Rect{20, y + 2, 190, 20},
                                                           text(kCommandTexts[row]));
    label->set_alignment(platform::ui::TextAlignment::Right);
    view->add_subview(std::move(label));

    auto field = std::make_unique<HotField>(Rect{220, y, 160, kFieldHeight});
    field->set_identifier("hotkey" + number);
    _hotfields[row] = &view->add_subview(std::move(field));

    auto clear = std::make_unique<platform::ui::Button>(
        Rect{10, y - buttons->frame().y, 70, kFieldHeight}, text("BUTTON_CLEAR"));
    clear->set_identifier("clear" + number);
    clear->set_tag(static_cast<int>(row));
    clear->set_action([this](platform::ui::Button& sender) { clearHotkey(sender.tag()); });
    buttons->add_subview(std::move(clear));
  }
  _clearShortCut = &view->add_subview(std::move(buttons));
  // Before any setting is read the fields hold the shortcuts the server falls back to, so an
  // entry the setting lacks, or one the server cannot use, shows as what the menu will have.
  for (std::size_t index = 0; index < kShortcutCount; ++index) {
    apply_entry(*_hotfields[index], kDefaultEntries[index]);
  }
  _view = view.release();
}

void HotkeyController::loadPrefs(Dictionary& prefs) {
  if (loaded_) return;
  if (paneView() == nullptr) return;
  loaded_ = true;
  const Value* stored = prefs.find(kMenuShortcutKey);
  // Only a text is a setting; anything else stored there counts as none.
  const std::optional<std::string> setting =
      stored != nullptr && stored->as_string() != nullptr ? std::optional(*stored->as_string())
                                                          : std::nullopt;
  const std::vector<std::string> entries = split_setting(setting);
  for (std::size_t index = 0; index < entries.size() && index < kShortcutCount; ++index) {
    apply_entry(*_hotfields[index], entries[index]);
  }
}

void HotkeyController::savePrefs(Dictionary& prefs) {
  if (loaded_) saveShortcuts(prefs);
}

void HotkeyController::saveShortcuts(Dictionary& prefs) {
  if (_view == nullptr) return;
  std::string setting;
  for (std::size_t index = 0; index < kShortcutCount; ++index) {
    const HotField& field = *_hotfields[index];
    const std::optional<std::string> key = field.key();
    if (index > 0) setting += '|';
    setting += write_entry(field.modifier(),
                           key && !key->empty() ? std::optional<char>((*key)[0]) : std::nullopt);
  }
  prefs.set(kMenuShortcutKey, Value(setting));
}

void HotkeyController::clearHotkey(int row) {
  if (_view == nullptr || row < 0 || row >= static_cast<int>(kShortcutCount)) return;
  _hotfields[static_cast<std::size_t>(row)]->clear();
}

}  // namespace hotkeypane
