/*
 * Runs the field that shows and records one shortcut, in three states: recording (`_flag`), a
 * stored key, or none. While recording, the text shows only the modifiers held (`_mmodi`) or a
 * prompt. Otherwise it shows the stored `_modifiers` and `_str`, or the no-hotkey text. Every
 * change of state goes through setDisplayString, which rebuilds `_s` and asks for a redraw; draw,
 * text_boxes and describe_into only read `_s` and `_flag`. On the keyboard, Return or a double
 * click starts recording, flags_changed tracks the modifiers held, and the next key press stores
 * the shortcut or is refused; Escape gives up.
 */
#include "preferences/hotkeypane/hot_field.h"

#include <cstdio>

#include "platform/gfx/shadow.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
#include "platform/ui/text_fit.h"
#include "preferences/hotkeypane/pane_texts.h"

namespace hotkeypane {
namespace {

using platform::gfx::Colour;

// Virtual key codes compared with KeyEvent::key_code: Return is 36, Escape is 53.
constexpr std::uint16_t kReturnKeyCode = 36;
constexpr std::uint16_t kEscapeKeyCode = 53;

constexpr Colour kBackground{1, 1, 1, 1};
constexpr Colour kFocusRing{0.23, 0.51, 0.92, 0.8};
constexpr Colour kSideLines{0.82, 0.82, 0.82, 1};
constexpr Colour kTopLine{0.5, 0.5, 0.5, 1};
// The top strip is int(2.5 + 1) = 3 pixels high.
constexpr double kTopLineWidth = 2.5;
constexpr int kTopShadowBlur = 2;
// Keeps the text clear of the side lines and the focus ring.
constexpr double kTextInset = 4;
constexpr Colour kRecordingText{0, 0, 1, 1};
constexpr Colour kShortcutText{0.25, 0.25, 0.25, 1};

const platform::gfx::Font& field_font() {
  // Built once, on first use.
  static const platform::gfx::Font font{"Monaco", 12};
  return font;
}

// Upper case for ASCII letters; other characters as they are.
std::string upper(std::string text) {
  for (char& c : text) {
    // Only bytes a–z change, so the bytes of multibyte UTF-8 text pass through untouched.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void log_line(const std::string& line) { std::fprintf(stderr, "HotkeyPane: %s\n", line.c_str()); }

}  // namespace

HotField::HotField(platform::ui::Rect frame) : View(frame) { setDisplayString(); }

void HotField::setKey(std::string_view key) {
  // A refused key keeps the old key, and the modifiers are left as they are too.
  if (!is_shortcut_key(key)) return;
  _str = key[0];
  setDisplayString();
}

std::optional<std::string> HotField::key() const {
  if (!_str) return std::nullopt;
  return std::string(1, *_str);
}

void HotField::clear() {
  _str.reset();
  _modifiers = 0;
  setDisplayString();
}

std::string HotField::shortcut_text(std::uint64_t modifiers, std::optional<char> key) {
  std::string shown;
  // The symbols come in the order Shift, Control, Option, Command, with a space after Control and
  // Option: Shift+Control with "s" gives "⇧⌃ S", and Shift+Command with "a" gives "⇧⌘A".
  if ((modifiers & kShiftMask) != 0) shown += "⇧";
  if ((modifiers & kControlMask) != 0) shown += "⌃ ";
  if ((modifiers & kOptionMask) != 0) shown += "⌥ ";
  if ((modifiers & kCommandMask) != 0) shown += "⌘";
  // The space bar shows as the localized SPACE_CHAR text in upper case.
  if (key) shown += *key == ' ' ? upper(text("SPACE_CHAR")) : upper(std::string(1, *key));
  return shown;
}

void HotField::setDisplayString() {
  // While recording, only the modifiers held are shown, and the PRESS_KEY prompt when none are
  // held.
  if (_flag) {
    _s = shortcut_text(_mmodi, std::nullopt);
    if (_s.empty()) _s = text("PRESS_KEY");
  } else if (_str) {
    _s = shortcut_text(_modifiers, _str);
  } else {
    _s = text("NO_HOTKEY");
  }
  set_needs_display();
}

void HotField::start_recording() {
  _flag = true;
  // Resetting here keeps modifiers from an earlier recording off the prompt.
  _mmodi = 0;
  setDisplayString();
}

void HotField::stop_recording() {
  _flag = false;
  setDisplayString();
}

bool HotField::become_first_responder() {
  // Taking the keyboard ends any recording and turns the focus ring on.
  _flag = false;
  _active = true;
  setDisplayString();
  return true;
}

bool HotField::resign_first_responder() {
  _flag = false;
  _active = false;
  setDisplayString();
  if (superview() != nullptr) superview()->set_needs_display();
  return true;
}

bool HotField::mouse_down(const platform::ui::MouseEvent& event) {
  // Only a double click starts recording; other clicks go to View.
  if (event.click_count != 2) return View::mouse_down(event);
  start_recording();
  return true;
}

bool HotField::key_down(const platform::ui::KeyEvent& event) {
  if (!_flag) {
    // When not recording, only Return is taken; returning false lets other keys go elsewhere.
    if (event.key_code != kReturnKeyCode) return false;
    log_line("Press enter key:0");
    start_recording();
    return true;
  }
  // Escape ends the recording and keeps the stored shortcut.
  if (event.key_code == kEscapeKeyCode) {
    stop_recording();
    return true;
  }
  // The key with the modifiers it came with: a key pressed with Command is recorded the same way.
  if (is_shortcut_key(event.characters)) {
    _str = event.characters[0];
    // The modifiers come from the key event itself, not from `_mmodi`, masked to the shortcut
    // masks.
    _modifiers = event.modifier_flags & kShortcutMasks;
  } else {
    // A refused key is logged, and the recording ends below with the old shortcut kept.
    log_line("Not a shortcut key, the old one stays: key code " + std::to_string(event.key_code));
  }
  stop_recording();
  return true;
}

bool HotField::flags_changed(std::uint64_t modifier_flags) {
  // Modifier changes outside recording are not consumed.
  if (!_flag) return false;
  _mmodi = modifier_flags & kShortcutMasks;
  setDisplayString();
  return true;
}

void HotField::draw(platform::gfx::Canvas& canvas) const {
  const double width = frame().width;
  const double height = frame().height;
  canvas.fill(bounds(), kBackground);
  // A 3-wide stroke on a rect inset by 1.5 stays within the bounds.
  if (_active) canvas.stroke(platform::gfx::Rect{1.5, 1.5, width - 3, height - 3}, kFocusRing, 3);

  // Light grey down the left side, across the bottom and up the right side.
  platform::gfx::Path sides;
  // Half-pixel offsets put the 1-wide lines on pixel centres; the path starts at the top left.
  sides.move_to({0.5, height});
  sides.line_to({0.5, 0.5});
  sides.line_to({width - 0.5, 0.5});
  sides.line_to({width - 0.5, height});
  canvas.stroke(sides, kSideLines, 1);

  // The top edge, a heavier grey line casting a soft shadow into the field.
  const int strip_height = static_cast<int>(kTopLineWidth + 1);
  // The strip is the field's width truncated to whole pixels; if it cannot be made, no top line is
  // drawn.
  if (auto strip = platform::gfx::Surface::create(static_cast<int>(width), strip_height)) {
    {
      platform::gfx::Canvas strip_canvas(*strip);
      // The line is centred at 1.25 with a width of 2.5, so it fills the strip from 0 to 2.5.
      strip_canvas.line({0, kTopLineWidth / 2}, {width, kTopLineWidth / 2}, kTopLine,
                        kTopLineWidth);
    }
    const platform::gfx::Shadow shadow{0, -1, kTopShadowBlur, {0, 0, 0, 0.35}};
    // The strip sits at the top (y = height − 3); if the shadow cannot be drawn, the same line is
    // drawn there with no shadow.
    if (!platform::gfx::draw_with_shadow(canvas, *strip, {0, height - strip_height}, shadow)) {
      canvas.line({0, height - kTopLineWidth / 2}, {width, height - kTopLineWidth / 2}, kTopLine,
                  kTopLineWidth);
    }
  }

  // Blue while recording, dark grey otherwise.
  platform::ui::draw_text_box(canvas, text_box(), _flag ? kRecordingText : kShortcutText);
}

platform::ui::TextBox HotField::text_box() const {
  platform::ui::TextBox box;
  box.text = _s;
  box.font = field_font();
  box.box = bounds();
  box.align = platform::gfx::TextAlign::Centre;
  box.inset = kTextInset;
  return box;
}

bool HotField::text_boxes(std::vector<platform::ui::TextBox>& boxes) const {
  boxes.push_back(text_box());
  return true;
}

void HotField::describe_into(platform::plist::Dictionary& shows) const {
  // The state file reports the shown text and whether the field is recording.
  shows.set("text", _s);
  shows.set("recording", _flag);
}

}  // namespace hotkeypane
