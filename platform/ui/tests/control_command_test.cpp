/*
 * Checks that parse_control_command turns one line of text into a ControlCommand. The fields are a
 * verb, a window, and whichever of point, tag, characters, wheel distance, modifier flags, answer
 * kind and values that verb takes. Any line it refuses must come back with a non-empty reason.
 * Expected commands are built either as table rows or by the clicking and answering helpers, which
 * are compared whole with ==. Small helpers are also covered: colour_answer_components,
 * font_answer_size, answer_needs_showing_dialog, and escape_answer_value, whose output must parse
 * back to its input.
 */
#include "platform/ui/control_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace platform::ui {
namespace {

TEST(ControlCommandTest, CommandsParseIntoVerbWindowAndArguments) {
  // delta_y and modifier_flags default to 0, so only the scroll and modifier rows need to spell
  // them out.
  struct Case {
    const char* text;
    ControlVerb verb;
    const char* window;
    Point location;
    int tag;
    const char* characters;
    double delta_y = 0;
    std::uint64_t modifier_flags = 0;
  };
  // Runs of spaces between fields are accepted, and "1e2" parses as 100. A key command keeps the
  // rest of the line verbatim, spaces and non-ASCII included. In "key alert  " the second space is
  // the character itself. Modifier names join with '+' in any order, and a trailing space after
  // them is ignored.
  const Case cases[] = {
      {"down candidate 10 5", ControlVerb::Down, "candidate", {10, 5}, 0, ""},
      {"drag candidate -10.5 50", ControlVerb::Drag, "candidate", {-10.5, 50}, 0, ""},
      {"up  candidate  0   0", ControlVerb::Up, "candidate", {0, 0}, 0, ""},
      {"double status 3 4", ControlVerb::Double, "status", {3, 4}, 0, ""},
      {"move candidate 1e2 7", ControlVerb::Move, "candidate", {100, 7}, 0, ""},
      {"enter candidate 3", ControlVerb::Enter, "candidate", {}, 3, ""},
      {"exit candidate 12", ControlVerb::Exit, "candidate", {}, 12, ""},
      {"key alert y", ControlVerb::Key, "alert", {}, 0, "y"},
      {"key alert two words 中", ControlVerb::Key, "alert", {}, 0, "two words 中"},
      {"key alert  ", ControlVerb::Key, "alert", {}, 0, " "},
      {"scroll prefs 10 20 -36", ControlVerb::Scroll, "prefs", {10, 20}, 0, "", -36},
      {"scroll prefs 0 0 2.5", ControlVerb::Scroll, "prefs", {0, 0}, 0, "", 2.5},
      {"up about 3 4 shift", ControlVerb::Up, "about", {3, 4}, 0, "", 0, kShiftKeyMask},
      {"double about 3 4 command+shift+option+control", ControlVerb::Double, "about", {3, 4}, 0,
       "", 0, kShiftKeyMask | kControlKeyMask | kAlternateKeyMask | kCommandKeyMask},
      {"move about 3 4 option ", ControlVerb::Move, "about", {3, 4}, 0, "", 0, kAlternateKeyMask},
  };
  for (const Case& c : cases) {
    std::string error;
    auto command = parse_control_command(c.text, &error);
    ASSERT_TRUE(command) << c.text << ": " << error;
    EXPECT_EQ(command->verb, c.verb) << c.text;
    EXPECT_EQ(command->window, c.window) << c.text;
    EXPECT_EQ(command->location, c.location) << c.text;
    EXPECT_EQ(command->tag, c.tag) << c.text;
    EXPECT_EQ(command->characters, c.characters) << c.text;
    EXPECT_EQ(command->delta_y, c.delta_y) << c.text;
    EXPECT_EQ(command->modifier_flags, c.modifier_flags) << c.text;
  }
}

TEST(ControlCommandTest, MalformedCommandsAreRefusedWithAReason) {
  // The NUL case passes its length, 19, explicitly. A std::string built from the literal alone
  // would stop at the NUL and leave a well-formed command. The last long case exceeds
  // kMaxControlCommand by the length of its prefix.
  const std::string cases[] = {
      "",
      "   ",
      "clack candidate 1 2",       // unknown verb
      "click candidate 1 2",       // a click names a view, not a point
      "DOWN candidate 1 2",        // verbs are lower case
      "down",                      // no window
      "down candidate",            // no coordinates
      "down candidate 1",          // one coordinate
      "down candidate 1 2 3",      // one too many
      "down candidate x 2",
      "down candidate 1 nan",
      "down candidate inf 2",
      "down candidate 1e7 2",      // beyond any screen
      "down ../candidate 1 2",     // not a window name
      "enter candidate 0",         // tags start at 1
      "enter candidate -1",
      "enter candidate 1.5",
      "exit candidate",
      "enter candidate 99999999999",
      "scroll prefs 1 2",          // no distance
      "scroll prefs 1 2 nan",
      "scroll prefs 1 2 2e6",
      "scroll prefs 1 2 3 4",
      "scroll prefs 1 2 3 shift",  // the wheel takes no modifier keys
      "down candidate 1 2 hyper",
      "down candidate 1 2 Shift",
      "down candidate 1 2 shift+shift",
      "down candidate 1 2 shift+",
      "down candidate 1 2 +shift",
      "down candidate 1 2 shift option",
      "key alert",                 // no characters
      "key alert ",
      std::string("key alert \xff"),
      std::string("down candidate 1 2\0", 19),
      "down candidate 1 2 " + std::string(kMaxControlCommand, 'x'),
      "click prefs",               // no view
      "click prefs a b",
      "close",
      "close prefs now",
      "show",
      "show prefs again",
      "answer",
      "answer alert",              // no button key
      "answer alert BUTTON_YES BUTTON_NO",
      "answer alert BUTTON/YES",
      "answer alert " + std::string(200, 'B'),
      "answer open /tmp/a.txt",    // kinds other dialogs will take
      "answer save-panel /tmp/a.txt",
      "answer color 1 0 0",
      "answer colour 1 0",         // colours: three whole numbers 0..255
      "answer colour 1 0 0 0",
      "answer colour 256 0 0",
      "answer colour -1 0 0",
      "answer colour 1.5 0 0",
      "answer colour 0x10 0 0",
      "answer colour red 0 0",
      "answer colour +1 0 0",
      "answer font Hei",           // fonts: a family and a size above 0 up to 1000
      "answer font 13",
      "answer font Hei 0",
      "answer font Hei -12",
      "answer font Hei 1001",
      "answer font Hei nan",
      "answer font Hei 12pt",
      "answer font Hei 12 13",
      "drop prefs 1 2",            // drops: absolute paths at a point
      "drop prefs 1 /tmp/a.ssf",
      "drop prefs 1 2 a.ssf",
      "drop prefs 1 2 /tmp/a.ssf ../b.ssf",
      "drop prefs 1 2 /tmp/a\\",
      "drop 1 2 /tmp/a.ssf",
      "answer Alert BUTTON_YES",
      "answer open-panel",         // no path
      "answer open-panel  ",
      "answer open-panel cancel /tmp/a.scel",
      "answer open-panel /tmp/a.scel cancel",
      "answer open-panel /tmp/a\\",   // a backslash with nothing to escape
  };
  // A refusal must both return an empty optional and fill in error, so every rejected form comes
  // with a reason to report.
  for (const std::string& text : cases) {
    std::string error;
    EXPECT_FALSE(parse_control_command(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// kind stays empty for a drop, and window stays empty for an answer. values keeps the colour
// numbers as the strings that were typed.
TEST(ControlCommandTest, ColourAndFontAnswersAndDropsCarryTheirValues) {
  struct Case {
    const char* text;
    ControlVerb verb;
    const char* window;
    const char* kind;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"answer colour 255 128 0", ControlVerb::Answer, "", "colour", {"255", "128", "0"}},
      {"answer colour 0 0 0", ControlVerb::Answer, "", "colour", {"0", "0", "0"}},
      {"answer font WenQuanYi\\ Micro\\ Hei 72", ControlVerb::Answer, "", "font",
       {"WenQuanYi Micro Hei", "72"}},
      {"answer font Monaco 10.5", ControlVerb::Answer, "", "font", {"Monaco", "10.5"}},
      {"drop prefs 30 40 /tmp/a.ssf /tmp/My\\ Skin.ssf", ControlVerb::Drop, "prefs", "",
       {"/tmp/a.ssf", "/tmp/My Skin.ssf"}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto command = parse_control_command(c.text, &error);
    ASSERT_TRUE(command) << c.text << ": " << error;
    EXPECT_EQ(command->verb, c.verb) << c.text;
    EXPECT_EQ(command->window, c.window) << c.text;
    EXPECT_EQ(command->kind, c.kind) << c.text;
    EXPECT_EQ(command->values, c.values) << c.text;
  }
  // A null error pointer is accepted here, at least for a line that parses. The drop's point is
  // held in location just like a pointer command's.
  const auto drop = parse_control_command("drop prefs 30 40 /tmp/a.ssf", nullptr);
  ASSERT_TRUE(drop);
  EXPECT_EQ(drop->location, (Point{30, 40}));
  // The colour strings become the integers 255, 128 and 0. 1000, the top of the font size range,
  // is still accepted.
  EXPECT_EQ(colour_answer_components({"255", "128", "0"}), (std::array<int, 3>{255, 128, 0}));
  EXPECT_EQ(font_answer_size("1000"), 1000);
  // Colour and font answers report that they need their dialog showing; an alert answer does not.
  EXPECT_TRUE(answer_needs_showing_dialog(kColourAnswer));
  EXPECT_TRUE(answer_needs_showing_dialog(kFontAnswer));
  EXPECT_FALSE(answer_needs_showing_dialog(kAlertAnswer));
}

// Only verb, window and view are set. Every other field keeps its default, which the parser must
// also leave untouched for these verbs, because == compares whole commands.
ControlCommand clicking(ControlVerb verb, std::string window, std::string view = {}) {
  ControlCommand command;
  command.verb = verb;
  command.window = std::move(window);
  command.view = std::move(view);
  return command;
}

// An alert answer carries its button key as its single value, with window left empty.
ControlCommand answering(std::string key) {
  ControlCommand command;
  command.verb = ControlVerb::Answer;
  command.kind = kAlertAnswer;
  command.values = {std::move(key)};
  return command;
}

TEST(ControlCommandTest, ClicksClosesShowsAndAnswersParse) {
  // Trailing and doubled spaces are ignored. A view name may contain dots, as "com.kep.Fuzzy"
  // shows.
  const std::pair<const char*, ControlCommand> cases[] = {
      {"click Preferences BUTTON_YES", clicking(ControlVerb::Click, "Preferences", "BUTTON_YES")},
      {"click Preferences com.kep.Fuzzy ",
       clicking(ControlVerb::Click, "Preferences", "com.kep.Fuzzy")},
      {"close Preferences", clicking(ControlVerb::Close, "Preferences")},
      {"show  Preferences ", clicking(ControlVerb::Show, "Preferences")},
      {"answer alert BUTTON_NO", answering("BUTTON_NO")},
      {"answer  alert  BUTTON_OK ", answering("BUTTON_OK")},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    auto command = parse_control_command(text, &error);
    EXPECT_TRUE(command && *command == expected) << text << ": " << error;
  }
  std::string error;
  // The exact wording of this reason is checked, since it is what the caller reports.
  EXPECT_FALSE(parse_control_command("answer open /tmp/a", &error));
  EXPECT_EQ(error, "unknown answer kind \"open\"");
}

TEST(ControlCommandTest, AnOpenPanelIsAnsweredByPathsWithEscapesOrCancel) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
  };
  // In the open panel a relative name such as c.scel is accepted. A backslash escapes both a space
  // and another backslash.
  const Case cases[] = {
      {"answer open-panel /tmp/a.scel", {"/tmp/a.scel"}},
      {"answer open-panel  /a/b.dict   c.scel ", {"/a/b.dict", "c.scel"}},
      {"answer open-panel /home/me/My\\ Words.scel", {"/home/me/My Words.scel"}},
      {"answer open-panel a\\\\b \\\\", {"a\\b", "\\"}},
      {"answer open-panel \\cancel", {"cancel"}},  // escaped, it is still the word
      {"answer open-panel cancel", {"cancel"}},
      {"answer open-panel 词库.scel", {"词库.scel"}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto command = parse_control_command(c.text, &error);
    ASSERT_TRUE(command) << c.text << ": " << error;
    EXPECT_EQ(command->verb, ControlVerb::Answer);
    EXPECT_EQ(command->kind, kOpenPanelAnswer);
    EXPECT_EQ(command->values, c.values) << c.text;
  }
  // What kep-ui writes comes back as it was.
  for (const std::string value : {"plain", "two words", "back\\slash", " edge ", "\\ \\"}) {
    std::string error;
    auto command = parse_control_command("answer open-panel " + escape_answer_value(value), &error);
    ASSERT_TRUE(command) << value << ": " << error;
    EXPECT_EQ(command->values, std::vector<std::string>{value});
  }
  std::string error;
  // "cancel" must be the only value; with any path after it the line is refused with this reason.
  EXPECT_FALSE(parse_control_command("answer open-panel cancel x", &error));
  EXPECT_EQ(error, "\"cancel\" is answered alone");
}

}  // namespace
}  // namespace platform::ui
