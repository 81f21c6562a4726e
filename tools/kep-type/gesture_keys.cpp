/*
 * Maps terminal keys that stand for gestures a terminal cannot send into gesture lists for the
 * player. take returns nullopt for a key it does not use, an empty list for a key it consumes
 * silently, and otherwise the parsed gestures. Ctrl-T starts collecting a menu tag from digits
 * until another key ends it.
 */
#include "gesture_keys.h"

#include <utility>

namespace kep_type {
namespace {

std::vector<platform::imk::Gesture> gestures(const std::string& script) {
  return platform::imk::parse_gesture_script(script, nullptr).value();
}

}  // namespace

const char kGestureKeysHelp[] =
    "F2 Shift alone, F3 Control alone, F4 Caps Lock, Ctrl-T lists the input menu and TAG Return "
    "chooses an item";

std::optional<std::vector<platform::imk::Gesture>> GestureKeys::take(
    const kep_terminal::TerminalKey& key) {
  // While a tag is being typed, each digit is appended; any other key ends collection, and only
  // Return with a non-empty tag plays the menu gesture.
  if (menu_tag_) {
    if (key.name.empty() && key.text.size() == 1 && key.text[0] >= '0' && key.text[0] <= '9') {
      *menu_tag_ += key.text;
      return std::vector<platform::imk::Gesture>{};
    }
    std::string tag = std::exchange(menu_tag_, std::nullopt).value();
    if (key.name != "ret" || tag.empty()) return std::vector<platform::imk::Gesture>{};
    return gestures("<menu:" + tag + ">");
  }
  if (key.name == "f2") return gestures("<shift-tap>");
  if (key.name == "f3") return gestures("<ctrl-tap>");
  if (key.name == "f4") {
    // The Caps Lock state is kept here and flips on each F4, starting off.
    caps_lock_ = !caps_lock_;
    return gestures(caps_lock_ ? "<caps-on>" : "<caps-off>");
  }
  if (key.name == "ctrl-t") {
    menu_tag_ = "";
    return std::vector<platform::imk::Gesture>{};
  }
  return std::nullopt;
}

}  // namespace kep_type
