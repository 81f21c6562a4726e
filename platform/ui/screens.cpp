/*
 * Reads the screen layout from KEP_SCREENS. parse_screens splits the value on ';' into entries and
 * each entry on ',' into 4 or 8 numbers, making one Screen per entry whose visible frame equals
 * its frame unless the last four numbers give one. screens() falls back to default_screen() for an
 * unset, empty or refused value, and reports a refusal on stderr once per distinct value.
 * main_screen_of parses a value it is given and reports nothing.
 */
#include "platform/ui/screens.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::ui {
namespace {

// Only spaces and tabs are stripped from the ends; any other whitespace stays and reaches the
// number parser.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Always yields at least one part, and empty fields are kept: "a,,b" gives "a", "", "b". An empty
// field then fails in parse_number rather than being skipped.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<double> parse_number(std::string_view text) {
  text = trim(text);
  // One leading '+' is dropped here, so "+12" is read as 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_coordinate(text);
}

std::optional<Rect> make_rect(const double* values) {
  // Written as !(side > 0), so a NaN side is refused as well as a zero or negative one.
  if (!(values[2] > 0) || !(values[3] > 0)) return std::nullopt;
  return Rect{values[0], values[1], values[2], values[3]};
}

std::optional<Screen> parse_entry(std::string_view entry, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Screen> {
    if (error) *error = "screen \"" + std::string(entry) + "\": " + why;
    return std::nullopt;
  };
  std::vector<std::string_view> fields = split(entry, ',');
  if (fields.size() != 4 && fields.size() != 8) return fail("expected 4 or 8 numbers");
  double values[8] = {};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto value = parse_number(fields[i]);
    if (!value) {
      return fail(std::string("\"").append(trim(fields[i])).append("\" is not a usable number"));
    }
    values[i] = *value;
  }
  auto frame = make_rect(values);
  if (!frame) return fail("width and height must be above zero");
  // The visible frame starts as the whole frame: "0,0,800,600" gives (0,0,800,600) for both.
  Screen screen{*frame, *frame};
  if (fields.size() == 8) {
    auto visible = make_rect(values + 4);
    if (!visible) return fail("visible width and height must be above zero");
    screen.visible_frame = *visible;
  }
  return screen;
}

}  // namespace

Screen default_screen() { return Screen{Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 878}}; }

std::optional<std::vector<Screen>> parse_screens(std::string_view text, std::string* error) {
  // Dropping one trailing ';' keeps "a;" from yielding an empty second entry, which would fail;
  // "a;;" still fails.
  if (!text.empty() && text.back() == ';') text.remove_suffix(1);
  std::vector<std::string_view> entries = split(text, ';');
  if (entries.size() > kMaxScreens) {
    if (error) *error = "more than " + std::to_string(kMaxScreens) + " screens";
    return std::nullopt;
  }
  std::vector<Screen> parsed;
  for (std::string_view entry : entries) {
    // Returns at the first bad entry, so `error` names only that entry.
    auto screen = parse_entry(entry, error);
    if (!screen) return std::nullopt;
    parsed.push_back(*screen);
  }
  return parsed;
}

std::vector<Screen> screens() {
  const char* value = std::getenv("KEP_SCREENS");
  if (value == nullptr || *value == '\0') return {default_screen()};
  std::string error;
  if (auto parsed = parse_screens(value, &error)) return *parsed;

  // Statics shared by every call and thread; the lock guards last_complaint.
  static std::mutex mutex;
  static std::string last_complaint;
  std::lock_guard lock(mutex);
  // A repeated bad value is logged once. Two bad values taking turns are logged at each change.
  if (last_complaint != value) {
    last_complaint = value;
    std::fprintf(stderr, "KEP_SCREENS refused (%s); using one 1440x900 screen\n", error.c_str());
  }
  return {default_screen()};
}

// front() has a screen to return: each fallback holds one, and a successful parse has at least one
// entry.
Screen main_screen() { return screens().front(); }

Screen main_screen_of(const std::optional<std::string>& value) {
  if (!value) return main_screen();
  // No error string is asked for, so nothing is printed for a malformed value.
  std::optional<std::vector<Screen>> parsed = parse_screens(*value, nullptr);
  return parsed && !parsed->empty() ? parsed->front() : default_screen();
}

}  // namespace platform::ui
