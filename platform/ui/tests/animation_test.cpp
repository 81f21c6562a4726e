/*
 * Tests Animation and AlphaAnimator on real run loops. animation_value maps a time through a curve
 * onto 0 to 1, clamping times outside that range. An Animation reports each frame through
 * on_progress and calls on_end once when progress reaches 1. AlphaAnimator drives a window's alpha
 * the same way and writes its state. run_for returns true when a callback stopped the loop, so
 * each test stops the loop from its callbacks and bounds every wait.
 */
#include "platform/ui/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/tests/view_test_support.h"
#include "platform/ui/tests/window_test_support.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using test_support::RenderDir;

// Ease-in at 0.5 gives 0.25, ease-out at 0.5 gives 0.75, and ease-in-out at 0.25 gives (1 −
// cos(π/4))/2. Times below 0 and above 1 clamp, and NaN gives 0.
TEST(AnimationTest, CurvesRunFromZeroToOne) {
  struct Case {
    AnimationCurve curve;
    double t;
    double value;
  };
  const Case cases[] = {
      {AnimationCurve::Linear, 0.25, 0.25},     {AnimationCurve::EaseIn, 0.5, 0.25},
      {AnimationCurve::EaseOut, 0.5, 0.75},     {AnimationCurve::EaseInOut, 0.5, 0.5},
      {AnimationCurve::EaseInOut, 0.25, (1 - std::cos(M_PI / 4)) / 2},
      {AnimationCurve::EaseIn, -3, 0},          {AnimationCurve::EaseOut, 7, 1},
      {AnimationCurve::Linear, std::nan(""), 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(animation_value(c.curve, c.t), c.value, 1e-12)
        << static_cast<int>(c.curve) << " at " << c.t;
  }
  // Every curve meets 0 and 1 exactly at the ends, with no 1e-12 tolerance.
  for (auto curve : {AnimationCurve::EaseInOut, AnimationCurve::EaseIn, AnimationCurve::EaseOut,
                     AnimationCurve::Linear}) {
    EXPECT_EQ(animation_value(curve, 0), 0);
    EXPECT_EQ(animation_value(curve, 1), 1);
  }
}

// An animation on a real loop that records what it is told.
struct Animated {
  // Declared before the animation built on it, so the animation is destroyed first and the loop
  // outlives it.
  RunLoop loop;
  std::unique_ptr<Animation> animation;
  std::vector<double> values;
  int ends = 0;

  // Held by unique_ptr so that a test can destroy the animation from its own callback.
  explicit Animated(Animation::Seconds duration, AnimationCurve curve = AnimationCurve::Linear)
      : animation(std::make_unique<Animation>(loop, duration, curve)) {
    animation->set_frame_rate(100);
    animation->on_progress([this](Animation& a) { values.push_back(a.current_value()); });
    animation->on_end([this](Animation&) {
      ++ends;
      loop.stop();
    });
  }
};

// A 150 ms ease-in run: on_end fires once and stops the loop, then a further 50 ms passes with no
// callback. The last value is 1 and the values never decrease.
TEST(AnimationTest, ItReachesOneAndEndsOnce) {
  Animated run(150ms, AnimationCurve::EaseIn);
  run.animation->start();
  EXPECT_TRUE(run.animation->is_animating());
  EXPECT_TRUE(run.loop.run_for(60s)) << "on_end stopped the loop";
  EXPECT_FALSE(run.loop.run_for(50ms)) << "nothing more happens";
  EXPECT_EQ(run.ends, 1);
  EXPECT_FALSE(run.animation->is_animating());
  EXPECT_EQ(run.animation->current_progress(), 1);
  ASSERT_FALSE(run.values.empty());
  EXPECT_EQ(run.values.back(), 1);
  for (std::size_t i = 1; i < run.values.size(); ++i) EXPECT_LE(run.values[i - 1], run.values[i]);
}

// Long enough that no pause of the machine reaches its end before the first frame.
TEST(AnimationTest, ItMarksFramesOnTheWay) {
  Animated run(1h);
  // Replaces the recorder set in the constructor, so values holds only this first frame.
  run.animation->on_progress([&run](Animation& a) {
    run.values.push_back(a.current_value());
    run.loop.stop();
  });
  run.animation->start();
  EXPECT_TRUE(run.loop.run_for(60s));
  ASSERT_EQ(run.values.size(), 1u);
  EXPECT_GT(run.values[0], 0);
  EXPECT_LT(run.values[0], 1);
  EXPECT_TRUE(run.animation->is_animating());
  EXPECT_EQ(run.ends, 0);
}

// Zero duration: start() never calls back by itself, and the first loop frame reports 1 once and
// then ends.
TEST(AnimationTest, AZeroDurationEndsAtTheFirstMark) {
  Animated run(0s);
  run.animation->start();
  EXPECT_EQ(run.ends, 0) << "never inside start()";
  EXPECT_TRUE(run.loop.run_for(60s));
  EXPECT_EQ(run.values, std::vector<double>{1});
  EXPECT_EQ(run.ends, 1);
}

// Stopping inside the first progress callback prevents on_end even 100 ms on, past the 60 ms
// duration. The progress stays where stop left it.
TEST(AnimationTest, StoppingKeepsItFromEnding) {
  Animated run(60ms);
  int marks = 0;
  double stopped_at = -1;
  run.animation->on_progress([&](Animation& a) {
    ++marks;
    a.stop();
    stopped_at = a.current_progress();
    // Past the whole duration, where it would have ended.
    run.loop.add_timer(100ms, [&] { run.loop.stop(); });
  });
  run.animation->start();
  EXPECT_TRUE(run.loop.run_for(60s));
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(run.ends, 0);
  EXPECT_FALSE(run.animation->is_animating());
  EXPECT_EQ(run.animation->current_progress(), stopped_at) << "it stays where it stopped";
}

// Run twice: first destroying the animation from on_progress, then from on_end. Either way the
// callback runs once, and a further 50 ms calls nothing.
TEST(AnimationTest, ACallbackMayDestroyTheAnimation) {
  for (bool in_end : {false, true}) {
    Animated run(20ms);
    int calls = 0;
    auto destroy = [&](Animation&) {
      ++calls;
      run.animation.reset();
      run.loop.stop();
    };
    if (in_end) {
      run.animation->on_end(destroy);
    } else {
      run.animation->on_progress(destroy);
    }
    run.animation->start();
    EXPECT_TRUE(run.loop.run_for(60s)) << in_end;
    // Its timer went with it: nothing more is called.
    run.loop.run_for(50ms);
    EXPECT_EQ(calls, 1) << in_end;
    EXPECT_FALSE(run.animation);
  }
}

// A negative duration becomes 0 at construction, and set_duration refuses NaN or negative values.
// Progress clamps to the range 0 to 1, so 4 gives 1 and −4 gives 0.
TEST(AnimationTest, DurationsAndRatesThatCannotBeAreRefused) {
  RunLoop loop;
  Animation animation(loop, -1s, AnimationCurve::Linear);
  EXPECT_EQ(animation.duration().count(), 0) << "a negative duration is refused at construction";
  EXPECT_FALSE(animation.set_duration(Animation::Seconds(std::nan(""))));
  EXPECT_FALSE(animation.set_duration(-2s));
  EXPECT_TRUE(animation.set_duration(2s));
  EXPECT_EQ(animation.duration().count(), 2);
  animation.set_current_progress(4);
  EXPECT_EQ(animation.current_progress(), 1);
  animation.set_current_progress(-4);
  EXPECT_EQ(animation.current_progress(), 0);
}

// animate_to changes nothing at once. The loop runs in 10 ms steps, up to 500 times, until alpha
// moves, and the state file must agree with the window. A short fade then lands exactly on 0.2. A
// target of 7 with zero duration clamps to 1 and is applied with one display. A NaN target leaves
// the fader idle at its old target.
TEST(AlphaAnimatorTest, TheWindowEndsAtTheTargetWithItsStateWritten) {
  RenderDir render;
  RunLoop loop;
  Window window("TestProgram", "fading", Rect{0, 0, 20, 20});
  window.order_front();
  AlphaAnimator fader(loop, window);
  const auto shown = window.sequence();
  // A long fade, so that a frame between the ends is seen however late the loop runs.
  fader.animate_to(0.2, 10s);
  EXPECT_TRUE(fader.is_animating());
  EXPECT_EQ(window.alpha(), 1) << "the first frame comes from the loop";
  for (int i = 0; i < 500 && window.alpha() == 1; ++i) loop.run_for(10ms);
  ASSERT_LT(window.alpha(), 1);
  EXPECT_GT(window.alpha(), 0.2);
  // sequence() rises with each display of the window.
  EXPECT_GT(window.sequence(), shown) << "a frame between the ends displays";
  EXPECT_DOUBLE_EQ(
      test_support::read_state_file(render.file("fading.state")).find("alpha")->real_value().value_or(-1),
      window.alpha());

  fader.animate_to(0.2, 60ms);
  for (int i = 0; i < 500 && fader.is_animating(); ++i) loop.run_for(20ms);
  EXPECT_FALSE(fader.is_animating());
  EXPECT_DOUBLE_EQ(window.alpha(), 0.2);
  const plist::Dictionary state = test_support::read_state_file(render.file("fading.state"));
  EXPECT_DOUBLE_EQ(state.find("alpha")->real_value().value_or(-1), 0.2);
  const auto frames = window.sequence();

  fader.animate_to(7, 0s);  // clamped, and set at once
  EXPECT_EQ(window.alpha(), 1);
  EXPECT_EQ(fader.target(), 1);
  EXPECT_EQ(window.sequence(), frames + 1);
  fader.animate_to(std::nan(""), 1s);
  EXPECT_FALSE(fader.is_animating());
  EXPECT_EQ(fader.target(), 1);
}

// A second animate_to in mid-fade starts from the alpha already reached, not from the first fade's
// start of 1, and still ends at the new target.
TEST(AlphaAnimatorTest, ANewTargetStartsFromTheAlphaReached) {
  RenderDir render;
  RunLoop loop;
  Window window("TestProgram", "fading", Rect{0, 0, 20, 20});
  AlphaAnimator fader(loop, window);
  fader.animate_to(0, 10s);
  for (int i = 0; i < 500 && window.alpha() == 1; ++i) loop.run_for(10ms);
  const double reached = window.alpha();
  EXPECT_LT(reached, 1);
  EXPECT_GT(reached, 0.5);
  fader.animate_to(1, 30ms);
  loop.run_for(15ms);
  EXPECT_GE(window.alpha(), reached) << "no jump back to the old start";
  for (int i = 0; i < 100 && fader.is_animating(); ++i) loop.run_for(20ms);
  EXPECT_EQ(window.alpha(), 1);
}

}  // namespace
}  // namespace platform::ui
