// The field that records one shortcut. A double click, or Return while it has the keyboard,
// starts recording: the modifier keys held show at once, the next key press becomes the
// shortcut with the modifiers it came with, and Escape gives up, keeping the old one. A key no
// shortcut may have (see is_shortcut_key) ends the recording the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "preferences/hotkeypane/shortcut_entry.h"

namespace hotkeypane {

class HotField : public platform::ui::View {
 public:
  explicit HotField(platform::ui::Rect frame);

  // The shortcut's modifier masks; setting them does not redraw.
  void setModifier(std::uint64_t modifiers) { _modifiers = modifiers & kShortcutMasks; }
  std::uint64_t modifier() const { return _modifiers; }
  // Ignored unless `key` is one character a shortcut may have; then the shown text follows.
  void setKey(std::string_view key);
  // The shortcut's key (" " for the space bar); nullopt when the field has none.
  std::optional<std::string> key() const;
  // No key and no modifiers.
  void clear();
  // Rebuilds the shown text and redraws.
  void setDisplayString();

  const std::string& shown_text() const { return _s; }
  bool is_recording() const { return _flag; }

  bool accepts_first_responder() const override { return true; }
  bool become_first_responder() override;
  bool resign_first_responder() override;
  bool mouse_down(const platform::ui::MouseEvent& event) override;
  bool key_down(const platform::ui::KeyEvent& event) override;
  bool flags_changed(std::uint64_t modifier_flags) override;
  void draw(platform::gfx::Canvas& canvas) const override;

 protected:
  const char* kind() const override { return "hotfield"; }
  void describe_into(platform::plist::Dictionary& shows) const override;
  // The shown text, centred.
  bool text_boxes(std::vector<platform::ui::TextBox>& boxes) const override;

 private:
  void start_recording();
  // Ends the recording; the shortcut stays as it was unless set before.
  void stop_recording();
  platform::ui::TextBox text_box() const;
  // The modifiers' symbols and the key as shown ("⇧⌃ S").
  static std::string shortcut_text(std::uint64_t modifiers, std::optional<char> key);

  std::uint64_t _modifiers = 0;
  std::uint64_t _mmodi = 0;  // held while recording
  // The key itself, the space bar as " ": the shown text names it, so a localized name of the
  // space bar can never be taken for a key.
  std::optional<char> _str;
  std::string _s;          // the text shown
  bool _active = false;    // has the keyboard: the focus ring shows
  bool _flag = false;      // recording
};

}  // namespace hotkeypane
