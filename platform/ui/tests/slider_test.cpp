/*
 * Checks a slider that maps a point along its knob's travel to a value between its bounds, runs
 * its action as that value changes, steps by arrow keys once it is first responder, holds
 * programmatic values between its bounds and fills its track up to the knob. OneSlider builds a
 * registry, a window and one slider for each case, so every case starts at value 0 with an empty
 * record of actions. Mouse events go straight to the window, while keys go through the registry's
 * text commands, which answer "ok" or an error naming the window.
 */
#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/imk/keys.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Window "sliders" 300x100 with a slider at (10,40) 214x20 from 0 to 100: the knob travels
// 200 points, so window x 17 is 0, 67 is 25 and 217 is 100.
struct OneSlider {
  test_support::RenderDir render;
  WindowRegistry registry;
  Window window{"TestProgram", "sliders", Rect{0, 0, 300, 100}};
  Slider* slider = nullptr;
  // Each action call appends the value read at that moment, so the cases compare the whole order
  // of changes, not just the last one.
  std::vector<double> acted;

  // With the default frame the value is (x - 17) / 200 * 100, held to 0..100; window x 117 gives
  // 50.
  explicit OneSlider(Rect frame = Rect{10, 40, 214, 20}) {
    registry.add(window);
    window.set_content_view(std::make_unique<View>());
    window.order_front();
    slider = &window.content_view()->add_subview(std::make_unique<Slider>(frame));
    slider->set_max_value(100);
    // The action captures this, so a OneSlider must stay where it was built; a copy's slider would
    // still report to the first fixture.
    slider->set_action([this](Slider& sender) { acted.push_back(sender.double_value()); });
  }
  // Every case passes y 50, the middle of the default slider's 40..60.
  void mouse(MouseEventType type, double x, double y) {
    window.handle_mouse(MouseEvent{type, Point{x, y}, 1});
  }
};

TEST(SliderTest, ClicksAndDragsMoveTheKnobAndRunTheAction) {
  const auto D = MouseEventType::Down;
  const auto M = MouseEventType::Dragged;
  const auto U = MouseEventType::Up;
  struct Step {
    MouseEventType type;
    double x;
  };
  struct Case {
    const char* what;
    bool continuous;
    std::vector<Step> steps;
    std::vector<double> acted;
    double value;
  };
  // In the drag case the down at 67 sets 25, x 400 is held at 100 and -50 at 0, and the up at -50
  // changes nothing, so there are only three actions. When not continuous, the action runs once at
  // the up with the final value, and not at all when that value equals where the slider started.
  const Case cases[] = {
      {"click", true, {{D, 67}, {U, 67}}, {25}, 25},
      {"drag past both ends is held", true, {{D, 67}, {M, 400}, {M, -50}, {U, -50}}, {25, 100, 0}, 0},
      {"a drag ending where it began acts at each change", true,
       {{D, 117}, {M, 217}, {U, 117}}, {50, 100, 50}, 50},
      {"not continuous: once, at the up", false, {{D, 67}, {M, 217}, {U, 167}}, {75}, 75},
      {"not continuous, back to the start: no action", false,
       {{D, 17}, {M, 217}, {U, 17}}, {}, 0},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case, so neither the value nor the action record carries over.
    OneSlider one;
    one.slider->set_continuous(c.continuous);
    for (const Step& step : c.steps) one.mouse(step.type, step.x, 50);
    EXPECT_EQ(one.acted, c.acted) << c.what;
    EXPECT_DOUBLE_EQ(one.slider->double_value(), c.value) << c.what;
  }
}

TEST(SliderTest, AnUprightSliderRunsBottomToTop) {
  // (20,10) 20x114: the knob travels 100 points from window y 17.
  OneSlider one(Rect{20, 10, 20, 114});
  // Upright, the value grows upward: y 97 is 80 of the 100 points above y 17. knob_centre is in
  // the slider's own points, 20 wide and starting at y 10, which gives (10, 87).
  one.mouse(MouseEventType::Down, 30, 17 + 80);
  one.mouse(MouseEventType::Up, 30, 17 + 80);
  EXPECT_DOUBLE_EQ(one.slider->double_value(), 80);
  EXPECT_EQ(one.slider->knob_centre(), (Point{10, 87}));
}

TEST(SliderTest, ADisabledSliderTakesNothing) {
  OneSlider one;
  one.slider->set_enabled(false);
  one.mouse(MouseEventType::Down, 117, 50);
  one.mouse(MouseEventType::Up, 117, 50);
  // A disabled slider refuses the key as a whole, and the click before it neither moved the value
  // nor ran the action.
  EXPECT_EQ(one.registry.perform("keycode sliders 124 0"), "error: \"sliders\" did not take the key");
  EXPECT_TRUE(one.acted.empty());
  EXPECT_EQ(one.slider->double_value(), 0);
}

// A twentieth of the range 0..100 is 5, so each arrow moves the value by 5 from the 50 that the
// click set.
TEST(SliderTest, ArrowKeysStepByATwentiethWhileFirstResponder) {
  OneSlider one;
  one.mouse(MouseEventType::Down, 117, 50);
  one.mouse(MouseEventType::Up, 117, 50);
  ASSERT_EQ(one.window.first_responder(), one.slider) << "a click makes it first responder";
  // The click's own action is dropped so that only the keys' actions are compared.
  one.acted.clear();
  const struct {
    int key;
    double value;
  } steps[] = {{imk::kKeyRight, 55}, {imk::kKeyUp, 60}, {imk::kKeyLeft, 55}, {imk::kKeyDown, 50}};
  for (const auto& step : steps) {
    EXPECT_EQ(one.registry.perform("keycode sliders " + std::to_string(step.key) + " 0"), "ok");
    EXPECT_DOUBLE_EQ(one.slider->double_value(), step.value) << step.key;
  }
  EXPECT_EQ(one.acted, (std::vector<double>{55, 60, 55, 50}));
  // Setting the value from the program adds no action either: the count stays at the four key
  // steps.
  one.slider->set_double_value(100);
  EXPECT_EQ(one.registry.perform("keycode sliders 124 0"), "ok");
  EXPECT_EQ(one.acted.size(), 4u) << "at the maximum a step changes nothing and does not act";
}

// NaN and an infinite minimum are ignored; 25 is held at the maximum of 10; a minimum of 20 raises
// the maximum and the value to 20; a maximum of 5 then lowers the minimum and the value to 5.
TEST(SliderTest, TheProgramsValuesAreHeldBetweenTheBounds) {
  Slider slider(Rect{0, 0, 100, 20});
  slider.set_max_value(10);
  slider.set_double_value(4);
  slider.set_double_value(std::numeric_limits<double>::quiet_NaN());
  slider.set_min_value(std::numeric_limits<double>::infinity());
  EXPECT_EQ(slider.double_value(), 4) << "values that are not finite are refused";
  slider.set_double_value(25);
  EXPECT_EQ(slider.double_value(), 10);
  slider.set_min_value(20);
  EXPECT_EQ(slider.max_value(), 20) << "a minimum above the maximum pulls it along";
  EXPECT_EQ(slider.double_value(), 20);
  slider.set_max_value(5);
  EXPECT_EQ(slider.min_value(), 5);
  EXPECT_EQ(slider.double_value(), 5);

  const plist::Dictionary shown = test_support::described(slider);
  EXPECT_EQ(test_support::string_at(shown, "kind"), "slider");
  EXPECT_EQ(shown.find("value")->real_value(), 5);
  EXPECT_EQ(shown.find("min")->real_value(), 5);
  EXPECT_EQ(shown.find("max")->real_value(), 5);
  EXPECT_EQ(test_support::bool_at(shown, "enabled"), true);
}

TEST(SliderTest, TheTrackIsFilledUpToTheKnob) {
  OneSlider one;
  one.slider->set_double_value(50);  // knob centre at window x 117
  auto picture = one.window.render();
  ASSERT_TRUE(picture);
  // Window y 50 is pixel row 49 from the top.
  auto colour_at = [&](int x) { return picture->pixel(x, 49); };
  // Within a step of rounding of the colour drawn.
  auto is = [](const gfx::Pixel& pixel, const gfx::Colour& c) {
    // The channel is scaled from 0..1 to 0..255, and 1.5 allows one step either side after
    // rounding.
    auto near = [](std::uint8_t got, double want) { return std::abs(got - want * 255) <= 1.5; };
    return near(pixel.red, c.red) && near(pixel.green, c.green) && near(pixel.blue, c.blue);
  };
  EXPECT_TRUE(is(colour_at(60), look::kSelection)) << "left of the knob";
  EXPECT_TRUE(is(colour_at(180), look::kBezelPressed)) << "right of the knob";
  EXPECT_TRUE(is(colour_at(117), look::kWhite)) << "the knob";
  // x 260 lies past the slider's right edge at 224, where the window's white background shows.
  EXPECT_TRUE(is(colour_at(260), gfx::Colour{1, 1, 1, 1})) << "beyond the slider";

  one.slider->set_double_value(0);
  picture = one.window.render();
  ASSERT_TRUE(picture);
  EXPECT_TRUE(is(colour_at(60), look::kBezelPressed)) << "at 0 nothing is filled";
}

}  // namespace
}  // namespace platform::ui
