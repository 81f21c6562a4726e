/*
 * Maps a progress from 0 to 1 through an easing curve, moves an Animation's progress on a run-loop
 * timer that fires at the frame rate, and fades a window's alpha with it. start() records the
 * progress and time it began from. Each timer mark derives progress from the elapsed time over the
 * duration still left, runs on_progress, and at 1 stops and runs on_end. A shared alive flag and
 * the timer id let mark() notice when a callback destroyed or restarted the animation.
 * AlphaAnimator owns one Animation and maps its eased value from the alpha the window had when the
 * fade began.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

// NaN counts as 0 and anything outside [0, 1] is clamped, so every curve returns a value in [0,
// 1]; EaseInOut at t = 0.5 gives (1 - cos(pi / 2)) / 2 = 0.5.
double animation_value(AnimationCurve curve, double t) {
  if (std::isnan(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case AnimationCurve::EaseInOut: return (1 - std::cos(std::numbers::pi * t)) / 2;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case AnimationCurve::Linear: break;
  }
  return t;
}

// duration_ starts at 0, so a negative or non-finite duration that set_duration refuses leaves a
// zero-length animation.
Animation::Animation(RunLoop& loop, Seconds duration, AnimationCurve curve)
    : loop_(loop), duration_(0), curve_(curve), alive_(std::make_shared<bool>(true)) {
  set_duration(duration);
}

// Clearing the flag first lets a mark() whose callback is destroying this object return without
// touching members.
Animation::~Animation() {
  *alive_ = false;
  stop();
}

bool Animation::set_duration(Seconds duration) {
  if (!std::isfinite(duration.count()) || duration.count() < 0) return false;
  duration_ = duration;
  return true;
}

void Animation::set_frame_rate(double frames_per_second) {
  // A NaN rate keeps the previous one; the clamp keeps the period in start() between 8 and 1000
  // ms.
  if (std::isnan(frames_per_second)) return;
  frame_rate_ = std::clamp(frames_per_second, 1.0, 120.0);
}

double Animation::current_value() const { return animation_value(curve_, progress_); }

// Setting progress by hand runs on_progress at once, through a copy so the callback may replace
// itself; the timer is neither started nor stopped.
void Animation::set_current_progress(double progress) {
  if (std::isnan(progress)) return;
  progress_ = std::clamp(progress, 0.0, 1.0);
  if (on_progress_) {
    Callback callback = on_progress_;
    callback(*this);
  }
}

void Animation::start() {
  stop();
  start_progress_ = progress_;
  started_ = RunLoop::Clock::now();
  // At 60 frames a second the period is llround(16.67) = 17 ms; the max keeps it at least 1 ms.
  const auto period = std::chrono::milliseconds(
      std::max<long long>(1, std::llround(1000.0 / frame_rate_)));
  // A zero duration, or a start at 1, ends at the first mark, never inside start(). The timer
  // goes with the animation (stop() in the destructor), so it never marks a gone one.
  timer_ = loop_.add_timer(period, [this] { mark(); }, period);
}

void Animation::stop() {
  if (timer_ == 0) return;
  loop_.cancel_timer(timer_);
  timer_ = 0;
}

void Animation::mark() {
  // Progress runs from start_progress_ to 1 over the part of the duration left: starting at 0.5
  // with 2 s, remaining is 1 s, and 0.25 s in progress is 0.5 + 0.5 * 0.25 = 0.625. Nothing
  // remaining goes straight to 1.
  const double remaining = duration_.count() * (1 - start_progress_);
  const double elapsed = std::chrono::duration<double>(RunLoop::Clock::now() - started_).count();
  double progress = 1;
  if (remaining > 0 && elapsed < remaining) {
    progress = start_progress_ + (1 - start_progress_) * (elapsed / remaining);
  }
  progress_ = std::clamp(progress, 0.0, 1.0);

  // Either callback may stop, restart or destroy the animation.
  const std::shared_ptr<bool> alive = alive_;
  // A different timer id after the callback means it stopped or restarted the run, so this mark
  // must not end it.
  const RunLoop::SourceId this_run = timer_;
  if (on_progress_) {
    Callback callback = on_progress_;
    callback(*this);
    if (!*alive || timer_ != this_run) return;
  }
  if (progress_ < 1) return;
  // Stopped before on_end runs, so that callback can start the animation again.
  stop();
  if (on_end_) {
    Callback callback = on_end_;
    callback(*this);
  }
}

AlphaAnimator::AlphaAnimator(RunLoop& loop, Window& window)
    : window_(window),
      animation_(loop, Animation::Seconds(0), AnimationCurve::Linear),
      from_(window.alpha()),
      target_(window.alpha()) {}

// A NaN alpha is ignored; the fade starts from the alpha the window shows now, so an interrupted
// fade carries on without a jump.
void AlphaAnimator::animate_to(double alpha, Animation::Seconds duration) {
  if (std::isnan(alpha)) return;
  animation_.stop();
  from_ = window_.alpha();
  target_ = std::clamp(alpha, 0.0, 1.0);
  // A refused or zero duration sets the alpha at once and displays, with no timer.
  if (!animation_.set_duration(duration) || duration.count() == 0) {
    window_.set_alpha(target_);
    window_.display_reporting_errors();
    return;
  }
  // Back to the start without a frame: the window already shows `from_`.
  animation_.on_progress(nullptr);
  animation_.set_current_progress(0);
  // The eased value, not the raw progress, mixes from_ into target_.
  animation_.on_progress([this](Animation& animation) {
    window_.set_alpha(from_ + (target_ - from_) * animation.current_value());
    window_.display_reporting_errors();
  });
  animation_.start();
}

void AlphaAnimator::stop() { animation_.stop(); }

}  // namespace platform::ui
