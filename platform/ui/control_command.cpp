/*
 * Turns one line from the control port into a ControlCommand, or into nullopt and a reason.
 * parse_control_command checks the size and the UTF-8, then takes the verb with next_word. An
 * answer continues with a kind and its backslash-escaped values, read through rest_as_values and
 * checked by check_answer_values. Every other verb continues with a window name and the verb's own
 * words, and whatever is left over is refused. The helpers in the unnamed namespace read words,
 * modifier names or numeric masks, bounded whole numbers and tags.
 */
#include "platform/ui/control_command.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/runtime_dir.h"
#include "platform/text.h"
#include "platform/ui/key_event.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

struct VerbName {
  std::string_view name;
  ControlVerb verb;
};

// Verb words are matched exactly, so case counts: "Down" is an unknown command.
constexpr VerbName kVerbs[] = {
    {"down", ControlVerb::Down},   {"drag", ControlVerb::Drag},   {"up", ControlVerb::Up},
    {"double", ControlVerb::Double}, {"move", ControlVerb::Move}, {"scroll", ControlVerb::Scroll},
    {"enter", ControlVerb::Enter},
    {"exit", ControlVerb::Exit},   {"key", ControlVerb::Key},     {"click", ControlVerb::Click},
    {"close", ControlVerb::Close}, {"show", ControlVerb::Show},   {"answer", ControlVerb::Answer},
    {"keycode", ControlVerb::KeyCode}, {"flags", ControlVerb::Flags},
    {"drop", ControlVerb::Drop},
};

// A button key: what Localizable.strings names a button by ("BUTTON_YES").
bool is_button_key(std::string_view word) {
  // An empty word, or one over 128 bytes, is no key; otherwise only ASCII letters, digits and _ .
  // - are allowed.
  if (word.empty() || word.size() > 128) return false;
  for (char c : word) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    if (!fits) return false;
  }
  return true;
}

// The next space-separated word; `text` is left after it and the space that ends it.
std::string_view next_word(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Example: "  up w 1 2" gives "up" and leaves "w 1 2". Only the one space after the word is
  // consumed, which is how "key alert  " keeps a single space as its characters.
  std::size_t end = text.find(' ');
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return word;
}

// The next word of an answer's values, backslash escapes undone; nullopt for a backslash with
// nothing after it. An empty word means the text is used up.
std::optional<std::string> next_value(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string value;
  while (!text.empty() && text.front() != ' ') {
    if (text.front() == '\\') {
      if (text.size() == 1) return std::nullopt;
      text.remove_prefix(1);
    }
    value += text.front();
    text.remove_prefix(1);
  }
  // Empty only when nothing but spaces remained: after the skip, any text left starts with a
  // non-space, so it gives at least one character.
  return value;
}

struct ModifierName {
  std::string_view name;
  std::uint64_t mask;
};

constexpr ModifierName kModifiers[] = {
    {"shift", kShiftKeyMask},
    {"control", kControlKeyMask},
    {"option", kAlternateKeyMask},
    {"command", kCommandKeyMask},
};

// "shift+option" as masks; nullopt for an empty, unknown or repeated name.
std::optional<std::uint64_t> modifier_keys(std::string_view word) {
  std::uint64_t flags = 0;
  while (true) {
    const std::size_t plus = word.find('+');
    const std::string_view name = word.substr(0, plus);
    std::uint64_t mask = 0;
    for (const ModifierName& modifier : kModifiers) {
      if (modifier.name == name) mask = modifier.mask;
    }
    // An empty name, as in "shift+", finds no entry and leaves mask 0. A name seen before, as in
    // "shift+shift", already has its bit in flags. Both are refused.
    if (mask == 0 || (flags & mask) != 0) return std::nullopt;
    flags |= mask;
    if (plus == std::string_view::npos) return flags;
    // Example: "shift+option" takes shift, drops "shift+", then takes option and returns both
    // masks.
    word.remove_prefix(plus + 1);
  }
}

// A whole number written in decimal or, after "0x", in hex, at most `limit`; nothing else
// around it.
std::optional<std::uint64_t> whole_number(std::string_view word, std::uint64_t limit) {
  int base = 10;
  // Only a word longer than "0x" switches to hex: "0x1f" reads as 31, while "0x" alone stays
  // decimal and fails at the x.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  std::uint64_t value = 0;
  auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // from_chars reads no sign for an unsigned type, so "-1" and "+1" fail, as do "12a" and values
  // above limit.
  if (word.empty() || failure != std::errc() || end != word.data() + word.size() ||
      value > limit) {
    return std::nullopt;
  }
  return value;
}

// Modifier flags as a number below 2^32 or as modifier key names; "0" is none.
std::optional<std::uint64_t> modifier_flags(std::string_view word) {
  // A leading digit picks the number form, so "0" means no keys. Any other word goes to the names,
  // and an empty one is refused there.
  if (!word.empty() && word[0] >= '0' && word[0] <= '9') return whole_number(word, 0xffffffff);
  return modifier_keys(word);
}

// The values after the words already read, backslash escapes undone; nullopt for a backslash
// with nothing after it.
std::optional<std::vector<std::string>> rest_as_values(std::string_view text) {
  std::vector<std::string> values;
  while (true) {
    std::optional<std::string> value = next_value(text);
    if (!value) return std::nullopt;
    // The first empty value marks the end, so a line of only spaces gives no values.
    if (value->empty()) return values;
    values.push_back(std::move(*value));
  }
}

// Checks the values of an answer of `kind`; "" when they fit, else why not.
std::string check_answer_values(std::string_view kind, const std::vector<std::string>& values) {
  if (kind == kAlertAnswer) {
    if (values.size() != 1 || !is_button_key(values.front())) {
      return "an alert is answered by one button key";
    }
    return {};
  }
  if (kind == kColourAnswer) {
    if (!colour_answer_components(values)) {
      return "a colour is answered by three whole numbers from 0 to 255";
    }
    return {};
  }
  if (kind == kFontAnswer) {
    if (values.size() != 2 || values[0].empty() || !font_answer_size(values[1])) {
      return "a font is answered by a family and a size above 0 up to 1000";
    }
    return {};
  }
  // The caller has already checked the kind, so anything not alert, colour or font reaching here
  // is an open-panel answer.
  if (values.empty()) return "an open panel is answered by paths or \"cancel\"";
  const bool cancels =
      std::find(values.begin(), values.end(), kOpenPanelCancel) != values.end();
  // Example: "cancel" alone passes, while "/a cancel" is refused.
  if (cancels && values.size() != 1) return "\"cancel\" is answered alone";
  return {};
}

std::optional<int> tag_number(std::string_view word) {
  int value = 0;
  auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars into int reports overflow as an error and does read a minus sign, so "-3" and "0"
  // both reach the below-1 test.
  if (word.empty() || failure != std::errc() || end != word.data() + word.size() || value < 1) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<ControlCommand> parse_control_command(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<ControlCommand> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The length is checked first, so the UTF-8 scan never runs over more than kMaxControlCommand
  // bytes.
  if (text.size() > kMaxControlCommand) return fail("command too long");
  if (!text::is_valid_utf8(text)) return fail("command is not UTF-8");
  std::string_view verb_word = next_word(text);
  ControlCommand command;
  bool known = false;
  for (const VerbName& entry : kVerbs) {
    if (entry.name == verb_word) {
      command.verb = entry.verb;
      known = true;
    }
  }
  // An empty word matches no verb, so this test after the loop still catches a blank or all-space
  // line before the unknown-verb message.
  if (verb_word.empty()) return fail("empty command");
  if (!known) return fail("unknown command \"" + std::string(verb_word) + "\"");

  // An answer names no window and returns here; rest_as_values has consumed the whole line, so no
  // leftover check is needed.
  if (command.verb == ControlVerb::Answer) {
    const std::string_view kind = next_word(text);
    if (kind.empty()) return fail("missing answer kind");
    if (kind != kAlertAnswer && kind != kOpenPanelAnswer && kind != kColourAnswer &&
        kind != kFontAnswer) {
      return fail("unknown answer kind \"" + std::string(kind) + "\"");
    }
    command.kind = std::string(kind);
    std::optional<std::vector<std::string>> values = rest_as_values(text);
    if (!values) return fail("a backslash ends the answer");
    command.values = std::move(*values);
    if (std::string why = check_answer_values(kind, command.values); !why.empty()) {
      return fail(std::move(why));
    }
    return command;
  }

  std::string_view window = next_word(text);
  if (window.empty()) return fail("missing window name");
  if (!runtime::is_valid_name(window)) return fail("invalid window name");
  command.window = std::string(window);

  switch (command.verb) {
    case ControlVerb::Key:
      // Everything after the window's one space is the characters, spaces included, so this verb
      // returns before the leftover check.
      if (text.empty()) return fail("missing characters");
      command.characters = std::string(text);
      return command;
    case ControlVerb::KeyCode: {
      const std::string_view code_word = next_word(text);
      const auto code = whole_number(code_word, kKeyCodeLimit - 1);
      if (!code) return fail("key code must be a number from 0 to 127");
      const std::string_view flags_word = next_word(text);
      const auto flags = modifier_flags(flags_word);
      if (!flags) return fail("bad modifier flags \"" + std::string(flags_word) + "\"");
      command.key_code = static_cast<int>(*code);
      command.modifier_flags = *flags;
      // CHARS counts as given when any text follows the space ending FLAGS: "keycode w 49 0  "
      // carries one space, while "keycode w 36 0 " carries none.
      command.has_characters = !text.empty();
      command.characters = std::string(text);
      return command;
    }
    case ControlVerb::Flags: {
      const std::string_view flags_word = next_word(text);
      const auto flags = modifier_flags(flags_word);
      if (!flags) return fail("bad modifier flags \"" + std::string(flags_word) + "\"");
      command.modifier_flags = *flags;
      break;
    }
    case ControlVerb::Close:
    case ControlVerb::Show:
      break;
    case ControlVerb::Click: {
      const std::string_view view = next_word(text);
      if (view.empty()) return fail("missing view identifier");
      command.view = std::string(view);
      break;
    }
    case ControlVerb::Drop: {
      auto x = parse_coordinate(next_word(text));
      auto y = parse_coordinate(next_word(text));
      if (!x || !y) return fail("expected window coordinates X Y");
      command.location = Point{*x, *y};
      std::optional<std::vector<std::string>> paths = rest_as_values(text);
      if (!paths) return fail("a backslash ends the paths");
      if (paths->empty()) return fail("missing the paths dropped");
      // rest_as_values yields no empty value, so front() always has a character here; "a/b" and
      // "~/x" are refused.
      for (const std::string& path : *paths) {
        if (path.front() != '/') return fail("a dropped path is not absolute: \"" + path + "\"");
      }
      command.values = std::move(*paths);
      return command;
    }
    case ControlVerb::Enter:
    case ControlVerb::Exit: {
      auto tag = tag_number(next_word(text));
      if (!tag) return fail("tag must be a whole number above 0");
      command.tag = *tag;
      break;
    }
    // What is left here is down, drag, up, double, move and scroll. Scroll takes DY where the
    // others take an optional KEYS word.
    default: {
      auto x = parse_coordinate(next_word(text));
      auto y = parse_coordinate(next_word(text));
      if (!x || !y) return fail("expected window coordinates X Y");
      command.location = Point{*x, *y};
      if (command.verb == ControlVerb::Scroll) {
        auto delta = parse_coordinate(next_word(text));
        if (!delta) return fail("expected a scroll distance DY");
        command.delta_y = *delta;
      } else if (std::string_view keys = next_word(text); !keys.empty()) {
        auto flags = modifier_keys(keys);
        if (!flags) return fail("unknown modifier keys \"" + std::string(keys) + "\"");
        command.modifier_flags = *flags;
      }
      break;
    }
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Trailing spaces are allowed, but no other word: "close w extra" fails on "extra", and so would
  // keys after a scroll distance.
  if (!text.empty()) return fail("unexpected \"" + std::string(text) + "\"");
  return command;
}

bool answer_needs_showing_dialog(std::string_view kind) {
  // Only colour and font answers need a dialog showing now; alert and open-panel answers may wait
  // for a later dialog.
  return kind == kColourAnswer || kind == kFontAnswer;
}

std::optional<std::array<int, 3>> colour_answer_components(
    const std::vector<std::string>& values) {
  if (values.size() != 3) return std::nullopt;
  std::array<int, 3> components{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Decimal only: "0x10" is no colour component.
    if (values[i].empty() || values[i].size() > 3 ||
        values[i].find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    // At most three digits are allowed, so "0255" is refused before this call while "007" reads as
    // 7.
    const auto value = whole_number(values[i], 255);
    if (!value) return std::nullopt;
    components[i] = static_cast<int>(*value);
  }
  return components;
}

std::optional<double> font_answer_size(std::string_view value) {
  const std::optional<double> size = parse_coordinate(value);
  // !(size > 0) refuses NaN as well as 0 and negative sizes, because NaN fails every comparison.
  if (!size || !(*size > 0) || *size > kMaxFontSizeAnswer) return std::nullopt;
  return size;
}

std::string escape_answer_value(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    if (c == '\\' || c == ' ') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace platform::ui
