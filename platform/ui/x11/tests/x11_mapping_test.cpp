// The display host's pure parts: coordinates between the framework and X, what a window is to
// the window manager, and X input as window events.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/screens.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/input.h"
#include "platform/ui/x11/placement.h"
#include "platform/ui/x11/window_kind.h"

namespace platform::ui::x11 {
namespace {

// Each case places a framework frame on an X main screen and expects a pixel rectangle. The top is
// the main screen's height minus the frame's top edge, shifted by the main screen's own offset.
TEST(X11PlacementTest, FramesFlipIntoXsTopLeftOrigin) {
  struct Case {
    const char* name;
    Rect frame;
    PixelRect main;
    PixelRect expected;
  };
  // Worked through, "main screen not at the root's origin" gives left 200 and top 100 + (768 - 10)
  // = 858. "Below the main screen" gives top 800 - (-300 + 10) = 1090, past the screen's bottom
  // edge.
  const Case cases[] = {
      {"at the bottom left", Rect{0, 0, 320, 140}, PixelRect{0, 0, 1280, 800},
       PixelRect{0, 660, 320, 140}},
      {"at the top", Rect{100, 700, 50, 100}, PixelRect{0, 0, 1280, 800},
       PixelRect{100, 0, 50, 100}},
      {"fractions cover their pixels", Rect{10.5, 20.25, 99.5, 30.1}, PixelRect{0, 0, 1280, 800},
       PixelRect{10, 749, 100, 31}},
      {"main screen not at the root's origin", Rect{0, 0, 10, 10}, PixelRect{200, 100, 1024, 768},
       PixelRect{200, 858, 10, 10}},
      {"below the main screen", Rect{0, -300, 10, 10}, PixelRect{0, 0, 1280, 800},
       PixelRect{0, 1090, 10, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(x_rect_for_frame(c.frame, c.main), c.expected) << c.name;
}

// Rows count down from the top and points count up from the bottom: row 139 of 140 is point 1, and
// row 140, just past the picture, is point 0.
TEST(X11PlacementTest, PixelsBecomeWindowPointsFromTheBottom) {
  EXPECT_EQ(window_point(0, 0, 140), (Point{0, 140}));
  EXPECT_EQ(window_point(10, 139, 140), (Point{10, 1}));
  EXPECT_EQ(window_point(319, 140, 140), (Point{319, 0}));
}

// Builds screens with the second monitor as main and writes them with screens_value; parse_screens
// must give the same screens back. It then tries an index past the end and an empty list.
TEST(X11PlacementTest, MonitorsBecomeScreensThatKepScreensReadsBack) {
  // The primary monitor on the right and lower: the origin is its bottom left.
  const std::vector<PixelRect> monitors{{0, 0, 1024, 768}, {1024, 100, 1280, 800}};
  const std::vector<Screen> screens = screens_for_monitors(monitors, 1);
  ASSERT_EQ(screens.size(), 2u);
  // The main monitor's frame starts at the origin whatever its X position.
  EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
  // Here x is 0 - 1024, and y is the main monitor's bottom (100 + 800 = 900) less the other
  // monitor's bottom (768).
  EXPECT_EQ(screens[1].frame, (Rect{-1024, 132, 1024, 768}));
  EXPECT_EQ(screens[1].visible_frame, screens[1].frame);
  std::string error;
  const std::optional<std::vector<Screen>> parsed = parse_screens(screens_value(screens), &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(*parsed, screens);
  EXPECT_EQ(screens_for_monitors(monitors, 7).front().frame, (Rect{0, 0, 1024, 768}))
      << "an out-of-range primary falls back to the first monitor";
  EXPECT_TRUE(screens_for_monitors({}, 0).empty());
}

// A table of levels, masks, sheet flags and key flags, each compared with a whole expected
// WindowKind through its defaulted ==.
TEST(X11WindowKindTest, LevelsAndStyleMasksDecideHowTheWindowManagerTreatsAWindow) {
  constexpr unsigned kDocument = kTitledWindowMask | kClosableWindowMask |
                                 kMiniaturizableWindowMask | kResizableWindowMask;
  constexpr unsigned kTitled = kTitledWindowMask;
  constexpr unsigned kFloatingPanel = kTitledWindowMask | kClosableWindowMask |
                                      kNonactivatingPanelMask;
  struct Case {
    const char* name;
    int level;
    unsigned style_mask;
    bool sheet;
    bool can_become_key;
    WindowKind expected;
  };
  // override_redirect, takes_focus, transient, modal, titled, closable, minimizable, resizable,
  // menu
  const Case cases[] = {
      {"a document window", kNormalWindowLevel, kDocument, false, true,
       {false, true, false, false, true, true, true, true, false, "_NET_WM_WINDOW_TYPE_NORMAL"}},
      {"a window that cannot be closed has no close button", kNormalWindowLevel, kTitled, false,
       true,
       {false, true, false, false, true, false, false, false, false, "_NET_WM_WINDOW_TYPE_NORMAL"}},
      {"an alert is modal and cannot be minimised", kModalPanelWindowLevel, kDocument, false,
       true, {false, true, false, true, true, true, false, false, false, "_NET_WM_WINDOW_TYPE_DIALOG"}},
      {"a sheet is modal for its window", kNormalWindowLevel, kTitled, true, true,
       {false, true, true, true, true, false, false, false, false, "_NET_WM_WINDOW_TYPE_DIALOG"}},
      {"a titled floating panel is managed", kFloatingWindowLevel, kTitled, false, true,
       {false, true, false, false, true, false, false, false, false, "_NET_WM_WINDOW_TYPE_NORMAL"}},
      {"the accessory and V-mode panels float without the keyboard", kFloatingWindowLevel,
       kFloatingPanel, false, true,
       {true, false, false, false, false, false, false, false, false, "_NET_WM_WINDOW_TYPE_UTILITY"}},
      {"a borderless notice floats without the keyboard", kFloatingWindowLevel,
       kBorderlessWindowMask, false, true,
       {true, false, false, false, false, false, false, false, false,
        "_NET_WM_WINDOW_TYPE_NOTIFICATION"}},
      {"the candidate window", kStatusWindowLevel, kBorderlessWindowMask, false, false,
       {true, false, false, false, false, false, false, false, false, "_NET_WM_WINDOW_TYPE_UTILITY"}},
      {"a status window that could be key still takes no focus", kMaximumWindowLevel - 1,
       kBorderlessWindowMask, false, true,
       {true, false, false, false, false, false, false, false, false, "_NET_WM_WINDOW_TYPE_POPUP_MENU"}},
      {"a pop-up menu holds the pointer", kPopUpMenuWindowLevel, kBorderlessWindowMask, false,
       false,
       {true, false, false, false, false, false, false, false, true,
        "_NET_WM_WINDOW_TYPE_POPUP_MENU"}},
      {"the about card takes the keyboard", kPopUpMenuWindowLevel, kBorderlessWindowMask, false,
       true,
       {true, true, false, false, false, false, false, false, false, "_NET_WM_WINDOW_TYPE_SPLASH"}},
  };
  // The "status window that could be key" row expects no focus and no menu with a pop-up-menu
  // type. window_kind gives that only at or above kScreenSaverWindowLevel, so the row needs
  // kMaximumWindowLevel - 1 to lie there.
  for (const Case& c : cases) {
    EXPECT_EQ(window_kind(c.level, c.style_mask, c.sheet, c.can_become_key), c.expected)
        << c.name;
  }
}

// kShift and kButton1 are Xlib's ShiftMask and Button1Mask bits of an event's state.
TEST(X11InputTest, ButtonsAndMotionBecomeMouseEventsInWindowPoints) {
  constexpr std::uint32_t kShift = 1u << 0, kButton1 = 1u << 8;
  // Pixel (10, 30) in a 140-high window is point (10, 110); the click count passes through
  // unchanged.
  const MouseEvent down = mouse_event(MouseEventType::Down, 10, 30, 140, kShift, 2);
  EXPECT_EQ(down.location, (Point{10, 110}));
  EXPECT_EQ(down.click_count, 2);
  EXPECT_EQ(down.modifier_flags, kShiftKeyMask);
  EXPECT_TRUE(is_drag(kButton1));
  EXPECT_FALSE(is_drag(kShift));
}

// Buttons 4 and 5 scroll by one notch each, in opposite directions; buttons 1 to 3, 6 and 7 scroll
// nothing.
TEST(X11InputTest, WheelButtonsScrollANotchAndOtherButtonsDoNot) {
  EXPECT_EQ(wheel_scroll(4), kWheelNotchPoints) << "a notch up shows what is above";
  EXPECT_EQ(wheel_scroll(5), -kWheelNotchPoints);
  for (unsigned int button : {1u, 2u, 3u, 6u, 7u}) EXPECT_EQ(wheel_scroll(button), std::nullopt);
}

// One ClickCounter takes the presses in order, so each expectation depends on the press before it.
TEST(X11InputTest, ASecondPressSoonAndNearIsADoubleClick) {
  struct Press {
    std::uint64_t time;
    int x;
    int y;
    int expected;
  };
  // From 1000 to 1200 ms the pointer moves 2 and 1 pixels, within 400 ms and the 4-pixel slop,
  // giving 2. From 2000 to 2401 is 401 ms, one past the limit. From 3000 to 3100 the pointer moves
  // 10 pixels.
  const Press presses[] = {
      {1000, 50, 50, 1}, {1200, 52, 49, 2},  // soon and near
      {1300, 52, 49, 1},                     // a third press starts again
      {2000, 52, 49, 1}, {2401, 52, 49, 1},  // too late
      {3000, 10, 10, 1}, {3100, 20, 10, 1},  // too far
      {4000, 10, 10, 1}, {3999, 10, 10, 1},  // time going back is no double click
  };
  ClickCounter counter;
  for (const Press& press : presses) {
    EXPECT_EQ(counter.press(press.time, press.x, press.y), press.expected) << press.time;
  }
}

TEST(X11InputTest, KeysymsBecomeKeyEventsThroughTheDesktopTable) {
  constexpr std::uint32_t kShift = 1u << 0, kControl = 1u << 2;
  struct Case {
    const char* name;
    std::uint32_t keysym;
    std::uint32_t state;
    std::optional<KeyEvent> expected;
  };
  // Return and Tab take key codes and characters from the desktop table, while letters keep key
  // code 0. Under Control, a letter types its control character, so Control-a gives 0x01.
  const Case cases[] = {
      {"a letter", 'a', 0, KeyEvent{0, 0, "a"}},
      {"a capital", 'A', kShift, KeyEvent{0, kShiftKeyMask, "A"}},
      {"Return", 0xff0d, 0, KeyEvent{36, 0, "\r"}},
      {"Tab", 0xff09, 0, KeyEvent{48, 0, "\t"}},
      {"Control-A types its control character", 'a', kControl,
       KeyEvent{0, kControlKeyMask, "\x01"}},
      {"a modifier alone is no key", 0xffe1, 0, std::nullopt},
      {"an unknown keysym", 0x1008ff11, 0, std::nullopt},
  };
  imk::ModifierKeys modifiers;
  for (const Case& c : cases) {
    const std::optional<KeyEvent> event = key_event(modifiers, c.keysym, c.state);
    // This is ASSERT rather than EXPECT because the checks below dereference both optionals.
    ASSERT_EQ(event.has_value(), c.expected.has_value()) << c.name;
    if (!event) continue;
    EXPECT_EQ(event->key_code, c.expected->key_code) << c.name;
    EXPECT_EQ(event->characters, c.expected->characters) << c.name;
    // Only flags above the low 16 bits are compared, so whatever key_event puts in the low bits
    // does not matter here.
    EXPECT_EQ(event->modifier_flags & ~0xffffull, c.expected->modifier_flags) << c.name;
  }
}

}  // namespace
}  // namespace platform::ui::x11
