/*
 * Builds a tree of views in which each view owns its subviews, keeps a plain pointer to its
 * superview and shares one window pointer across the whole tree. Frames are in superview points,
 * so converting a point sums or subtracts the frame origins up to the root. Hit testing runs from
 * the top view downward, and drawing runs the other way through ContentRoot. Any change that
 * alters what is shown calls set_needs_display, which only reaches a window while the view is in
 * one. A view that leaves or is destroyed calls forget_view, so the window holds no stale pointer
 * to it.
 */
#include "platform/ui/view.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/content_root.h"
#include "platform/ui/rect_values.h"
#include "platform/ui/scroll_view.h"

namespace platform::ui {
View::View(Rect frame) {
  // A frame that is not finite or has a negative size is ignored, leaving the default frame.
  if (is_finite(frame) && frame.width >= 0 && frame.height >= 0) frame_ = frame;
}

View::~View() {
  // The subviews go after this body runs and tell the window themselves.
  if (window_) window_->forget_view(*this);
}

void View::set_frame(Rect frame) {
  if (!is_finite(frame) || frame.width < 0 || frame.height < 0) return;
  // Only a change of size triggers relayout; a move alone does not.
  const bool resized = frame.width != frame_.width || frame.height != frame_.height;
  frame_ = frame;
  set_needs_display();
  if (resized) frame_size_did_change();
}

void View::set_frame_origin(Point origin) {
  set_frame(Rect{origin.x, origin.y, frame_.width, frame_.height});
}

void View::set_hidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  set_needs_display();
}

bool View::is_hidden_or_has_hidden_ancestor() const {
  for (const View* view = this; view; view = view->superview_) {
    if (view->hidden_) return true;
  }
  return false;
}

void View::set_identifier(std::string identifier) {
  identifier_ = std::move(identifier);
  set_needs_display();
}

Window* View::window() const { return window_; }

void View::adopt(std::unique_ptr<View> view) {
  if (!view) return;
  // superview_ is set before set_window, so view_did_move_to_window already sees the view's place
  // in the tree.
  view->superview_ = this;
  subviews_.push_back(std::move(view));
  subviews_.back()->set_window(window_);
  set_needs_display();
}

bool View::remove_subview(View& view) {
  auto found = std::find_if(subviews_.begin(), subviews_.end(),
                            [&](const std::unique_ptr<View>& sub) { return sub.get() == &view; });
  if (found == subviews_.end()) return false;
  // Out of the list first, so the view's destructor sees a consistent tree.
  std::unique_ptr<View> removed = std::move(*found);
  subviews_.erase(found);
  set_needs_display();
  // The destructor runs here, and it tells the window to forget this view.
  removed.reset();
  return true;
}

void View::remove_all_subviews() {
  // Moved out before destruction, so the views being destroyed find this list empty. clear() is
  // needed because a moved-from vector has no guaranteed state.
  std::vector<std::unique_ptr<View>> removed = std::move(subviews_);
  subviews_.clear();
  set_needs_display();
  removed.clear();
}

Point View::convert_to_window(Point in_view) const {
  // Adds this view's origin too: (5, 5) in a view at (10, 20), inside a root at (0, 0), becomes
  // (15, 25).
  for (const View* view = this; view; view = view->superview_) {
    in_view.x += view->frame_.x;
    in_view.y += view->frame_.y;
  }
  return in_view;
}

Point View::convert_from_window(Point in_window) const {
  for (const View* view = this; view; view = view->superview_) {
    in_window.x -= view->frame_.x;
    in_window.y -= view->frame_.y;
  }
  return in_window;
}

void View::set_needs_display() {
  if (window_) window_->set_needs_display();
}

View* View::hit_test(Point in_superview) {
  // A hidden view hides its whole subtree from hits.
  if (hidden_ || !contains(frame_, in_superview)) return nullptr;
  const Point local{in_superview.x - frame_.x, in_superview.y - frame_.y};
  // The last subview is drawn on top, so it is asked first.
  for (auto sub = subviews_.rbegin(); sub != subviews_.rend(); ++sub) {
    if (View* hit = (*sub)->hit_test(local)) return hit;
  }
  return this;
}

void View::draw(gfx::Canvas&) const {}
void View::draw_over_subviews(gfx::Canvas&) const {}
bool View::mouse_down(const MouseEvent&) { return false; }
void View::mouse_dragged(const MouseEvent&) {}
void View::mouse_up(const MouseEvent&) {}
bool View::scroll_wheel(Point, double) { return false; }
bool View::accepts_first_responder() const { return false; }
bool View::become_first_responder() { return true; }
bool View::resign_first_responder() { return true; }
bool View::key_down(const KeyEvent&) { return false; }
bool View::flags_changed(std::uint64_t) { return false; }

bool View::is_first_responder() const {
  return window_ != nullptr && window_->first_responder() == this;
}

// Example: a view 100 wide at x = -30 in a 50-wide superview gives left = max(0, 30) = 30 and
// right = min(100, 50 + 30) = 80, so 50 points show.
Rect View::visible_rect() const {
  double left = 0;
  double bottom = 0;
  double right = frame_.width;
  double top = frame_.height;
  // Walks up with the rectangle in the current view's superview's points.
  double offset_x = 0;
  double offset_y = 0;
  for (const View* view = this; view->superview_ != nullptr; view = view->superview_) {
    offset_x += view->frame_.x;
    offset_y += view->frame_.y;
    const View& above = *view->superview_;
    left = std::max(left, -offset_x);
    right = std::min(right, above.frame_.width - offset_x);
    // A scroll view moves its document up and down only.
    if (dynamic_cast<const ScrollView*>(&above) != nullptr) break;
    bottom = std::max(bottom, -offset_y);
    top = std::min(top, above.frame_.height - offset_y);
  }
  // Clamped so that a view wholly outside gets zero width or height, never a negative one.
  return Rect{left, bottom, std::max(0.0, right - left), std::max(0.0, top - bottom)};
}

std::vector<const TextBox*> View::clipped_boxes(const std::vector<TextBox>& boxes) const {
  std::vector<const TextBox*> cut;
  if (is_hidden_or_has_hidden_ancestor()) return cut;
  const Rect visible = visible_rect();
  for (const TextBox& box : boxes) {
    if (is_clipped(box, visible)) cut.push_back(&box);
  }
  return cut;
}

std::optional<bool> View::is_text_clipped() const {
  std::vector<TextBox> boxes;
  // A view that draws no text answers nullopt, not false.
  if (!text_boxes(boxes)) return std::nullopt;
  return !clipped_boxes(boxes).empty();
}

plist::Value View::describe() const {
  plist::Dictionary shows;
  shows.set("kind", kind());
  shows.set("frame", rect_dictionary(frame_));
  if (hidden_) shows.set("hidden", true);
  if (!identifier_.empty()) shows.set("identifier", identifier_);
  describe_into(shows);
  std::vector<TextBox> boxes;
  if (text_boxes(boxes)) {
    // Present only for views whose text_boxes returns true; subviews are described recursively
    // below.
    shows.set("clipped", !clipped_boxes(boxes).empty());
    if (std::any_of(boxes.begin(), boxes.end(), is_truncated)) shows.set("truncated", true);
  }
  if (!subviews_.empty()) {
    plist::Array subviews;
    subviews.reserve(subviews_.size());
    for (const auto& sub : subviews_) subviews.push_back(sub->describe());
    shows.set("subviews", std::move(subviews));
  }
  return shows;
}

bool View::set_marked_text(const std::string&) { return false; }

std::optional<Rect> View::caret_rect() const { return std::nullopt; }

const char* View::kind() const { return "view"; }
void View::describe_into(plist::Dictionary&) const {}
bool View::text_boxes(std::vector<TextBox>&) const { return false; }
void View::view_did_move_to_window() {}
void View::frame_size_did_change() {}

void View::set_window(Window* window) {
  // No change means no callbacks, so view_did_move_to_window does not fire twice.
  if (window_ == window) return;
  if (window_) window_->forget_view(*this);
  window_ = window;
  // Subviews get their callbacks before this view's own.
  for (auto& sub : subviews_) sub->set_window(window);
  view_did_move_to_window();
}

void ContentRoot::attach(View& root, Window* window) { root.set_window(window); }

void ContentRoot::draw_tree(const View& view, gfx::Canvas& canvas) {
  if (view.is_hidden()) return;
  const Rect& frame = view.frame();
  canvas.save();
  // Translated by the frame origin so the view draws in its own points. The clip also bounds every
  // subview, and restore undoes both.
  cairo_translate(canvas.cairo(), frame.x, frame.y);
  canvas.clip(view.bounds());
  view.draw(canvas);
  for (const auto& sub : view.subviews()) draw_tree(*sub, canvas);
  view.draw_over_subviews(canvas);
  canvas.restore();
}

}  // namespace platform::ui
