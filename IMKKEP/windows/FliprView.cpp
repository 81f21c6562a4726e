/*
 * Runs the card flip between two windows. A transparent borderless FlippingWindow holds a
 * FliprView, which captures pictures of both faces and hides the real windows during the turn. On
 * each animation step it redraws one face in perspective with a shadow. flipToShowWindow either
 * starts a flip or, when no flipping window exists, swaps the windows at once. The one
 * FlippingWindow lives in a process-wide holder, and the cursor is hidden from a flip's start
 * until its animation ends.
 */
#include "IMKKEP/windows/FliprView.h"

#include <system_error>

#include "IMKKEP/windows/FliprGeometry.h"
#include "IMKKEP/base/server_log.h"
#include "IMKKEP/base/window_display.h"
#include "platform/gfx/perspective.h"
#include "platform/gfx/shadow.h"
#include "platform/workspace.h"

namespace imkkep {
namespace {

using Clock = std::chrono::steady_clock;
constexpr platform::ui::Rect kFlippingFrame{128, 128, 512, 768};
// The face rectangle inside the flipping view is the bounds inset by these: {64, 256, 384, 256} in
// the 512 x 768 view.
constexpr double kInsetX = 64;
constexpr double kInsetY = 256;


// A failed cursor change is only logged; the flip goes on.
void record_cursor(bool hidden) {
  std::error_code error;
  const bool recorded = hidden ? platform::workspace::hide_cursor(error)
                               : platform::workspace::unhide_cursor(error);
  if (!recorded) KEPLog("The cursor change was not recorded: %s", error.message().c_str());
}

// Holder of the single FlippingWindow; shared, create and releaseFlippingWindow all go through it.
std::unique_ptr<FlippingWindow>& flipping_window() {
  // Never destroyed at exit: the server's windows, held by objects of static lifetime, release
  // it from their own destructors, which may run after this function's statics are gone.
  static auto* window = new std::unique_ptr<FlippingWindow>();
  return *window;
}

}  // namespace

FliprView::FliprView(platform::RunLoop& loop, platform::ui::Rect frame,
                     platform::ui::Rect original_rect)
    : View(frame),
      original_rect_(original_rect),
      animation_(loop, std::chrono::duration<double>(kFlipDuration),
                 platform::ui::AnimationCurve::EaseInOut) {
  // Redraws on each step while the animation runs, but not at the last 1 percent; on_end then
  // orders the flipping window out and shows the final face.
  animation_.on_progress([this](platform::ui::Animation& animation) {
    if (animation.is_animating() && animation.current_progress() < 0.99) displayFrame();
  });
  animation_.on_end([this](platform::ui::Animation&) { animationDidEnd(); });
}

void FliprView::setInitialWindowAndFinalWindow(platform::ui::Window& initial,
                                               platform::ui::Window& final, bool forward) {
  platform::ui::Window* flipping = window();
  // A request during a flip is dropped, and so is one without a window to draw in.
  if (flipping == nullptr || isFlipping()) return;
  record_cursor(true);
  initial_ = &initial;
  final_ = &final;
  direction_ = forward ? 1 : -1;

  // The flipping window sits so that the face's picture lands on the turning rectangle.
  const platform::ui::Rect face = initial.frame();
  const platform::ui::Rect current = flipping->frame();
  // Offsets the window by the inset so the face rectangle lands on the face. A face at (500, 300),
  // 360 x 220, with a 512 x 768 window and a 384 x 256 rectangle gives {436, 44, 488, 732}, and
  // 436 + 64 = 500.
  flipping->set_frame({face.x - original_rect_.x, face.y - original_rect_.y,
                       face.width - original_rect_.width + current.width,
                       face.height - original_rect_.height + current.height});
  // The rectangle takes the face's size, so draw's pivot and the next flip's offsets use it.
  original_rect_.width = face.width;
  original_rect_.height = face.height;

  // Both faces are captured first; the final face is then kept fully transparent until
  // animationDidEnd, so only the flipping window's picture shows.
  initial_image_ = initial.render();
  final.make_key_and_order_front();
  final_image_ = final.render();
  final.set_alpha(0);
  initial.order_out();
  KEPDisplayWindow(initial);
  KEPDisplayWindow(final);

  animation_.stop();
  flipping->set_level(final.level());
  flipping->order_front();
  // frame_time_ starts at 0.03 s and draw overwrites it with its own measured time. The value at
  // this point sets the total duration and the starting progress; holding Shift plans the slow
  // duration.
  frame_time_ = 0.03;
  animation_.set_current_progress(kFirstFrameProgress);
  displayFrame();
  const bool slowly = (platform::ui::current_modifier_flags() & platform::ui::kShiftKeyMask) != 0;
  const double planned = slowly ? kSlowFlipDuration : kFlipDuration;
  const double total = flipTotalDuration(planned, frame_time_);
  animation_.set_duration(std::chrono::duration<double>(total));
  animation_.set_current_progress(flipStartProgress(planned, frame_time_));
  animation_.start();
}

void FliprView::displayFrame() {
  if (platform::ui::Window* flipping = window()) KEPDisplayWindow(*flipping);
}

void FliprView::draw(platform::gfx::Canvas& canvas) const {
  // Outside a flip the transparent window draws nothing.
  if (!isFlipping()) return;
  const Clock::time_point started = Clock::now();
  // The face turns about its centre, at half its width and height; shows_final_face picks which
  // picture is drawn.
  const FlipFrame frame = flipFrame(animation_.current_value(), direction_,
                                    original_rect_.width / 2, original_rect_.height / 2);
  const std::optional<platform::gfx::Surface>& picture =
      frame.shows_final_face ? final_image_ : initial_image_;
  std::optional<platform::gfx::Surface> turned =
      platform::gfx::Surface::create(canvas.width(), canvas.height());
  if (picture && turned) {
    // The corners are relative to the face rectangle and are moved by its inset into view
    // coordinates.
    platform::gfx::Quad corners = frame.corners;
    for (platform::gfx::Point* corner : {&corners.top_left, &corners.top_right,
                                         &corners.bottom_right, &corners.bottom_left}) {
      corner->x += original_rect_.x;
      corner->y += original_rect_.y;
    }
    // Edge-on at half way there is nothing to draw.
    if (platform::gfx::draw_in_perspective(*turned, *picture, corners,
                                           platform::gfx::Orientation::y_up)) {
      const platform::gfx::Shadow shadow{0, -8, 23, {0, 0, 0, 0.3}};
      // If the shadow cannot be drawn, the turned picture is drawn without it.
      if (!platform::gfx::draw_with_shadow(canvas, *turned, {0, 0}, shadow)) {
        canvas.draw(*turned, {0, 0, static_cast<double>(turned->width()),
                              static_cast<double>(turned->height())});
      }
    }
  }
  // This drawing's duration is kept for the next flip's timing.
  frame_time_ = std::chrono::duration<double>(Clock::now() - started).count();
}

// Hides the flipping window, makes the final face opaque, drops both pictures and window pointers,
// and shows the cursor again.
void FliprView::animationDidEnd() {
  platform::ui::Window* flipping = window();
  if (flipping != nullptr) {
    flipping->order_out();
    KEPDisplayWindow(*flipping);
  }
  if (final_ != nullptr) {
    final_->set_alpha(1);
    KEPDisplayWindow(*final_);
  }
  initial_image_.reset();
  final_image_.reset();
  initial_ = nullptr;
  final_ = nullptr;
  record_cursor(false);
}

void FliprView::describe_into(platform::plist::Dictionary& shows) const {
  shows.set("flipping", isFlipping());
  shows.set("progress", animation_.current_progress());
  shows.set("value", animation_.current_value());
  shows.set("direction", direction_);
}

FlippingWindow::FlippingWindow(platform::RunLoop& loop)
    : window_("IMKKEP", "flip", kFlippingFrame, platform::ui::kBorderlessWindowMask) {
  // Clear, non-opaque and without a window shadow, so only the drawn face and its own shadow
  // appear.
  window_.set_background_colour({0, 0, 0, 0});
  window_.set_opaque(false);
  window_.set_has_shadow(false);
  const platform::ui::Rect bounds{0, 0, kFlippingFrame.width, kFlippingFrame.height};
  auto view = std::make_unique<FliprView>(
      loop, bounds,
      platform::ui::Rect{kInsetX, kInsetY, bounds.width - 2 * kInsetX,
                         bounds.height - 2 * kInsetY});
  view_ = view.get();
  window_.set_content_view(std::move(view));
}

FlippingWindow* FlippingWindow::shared() { return flipping_window().get(); }

FlippingWindow& FlippingWindow::create(platform::RunLoop& loop) {
  std::unique_ptr<FlippingWindow>& window = flipping_window();
  // A later call keeps the existing window and its run loop.
  if (!window) window.reset(new FlippingWindow(loop));
  return *window;
}

void FlippingWindow::releaseFlippingWindow() { flipping_window().reset(); }

void flipToShowWindow(platform::ui::Window& shown, platform::ui::Window& other, bool forward) {
  FlippingWindow* flipping = FlippingWindow::shared();
  // A flip already in progress wins; the new request is ignored.
  if (flipping != nullptr && flipping->view().isFlipping()) return;
  // The faces share one frame, so the card turns in place.
  other.set_frame(shown.frame());
  if (flipping != nullptr) {
    flipping->view().setInitialWindowAndFinalWindow(shown, other, forward);
    return;
  }
  other.make_key_and_order_front();
  shown.order_out();
  KEPDisplayWindow(other);
  KEPDisplayWindow(shown);
}

}  // namespace imkkep
