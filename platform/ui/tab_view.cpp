/*
 * Keeps tabs in order, each with a content subview sized to content_rect and hidden unless its tab
 * is selected. Labels are laid left to right, each as wide as its measured text plus padding.
 * label_rect is the single source of that layout, used by draw, click handling and text_boxes
 * alike, so what is drawn, what is clicked and what is reported agree.
 */
#include "platform/ui/tab_view.h"

#include <algorithm>

#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"

namespace platform::ui {
namespace {

constexpr double kLabelPadding = 20;

}  // namespace

TabView::TabView(Rect frame) : View(frame) {}

View& TabView::add_tab(std::string identifier, std::string label) {
  // Sized to the current content rectangle; frame_size_did_change resizes every tab's content view
  // later.
  auto content = std::make_unique<View>(content_rect());
  content->set_identifier(identifier);
  View& added = add_subview(std::move(content));
  tabs_.push_back(Tab{std::move(identifier), std::move(label), &added});
  // The first tab added becomes selected and stays visible; each later one starts hidden.
  if (selected_ < 0) {
    selected_ = 0;
  } else {
    added.set_hidden(true);
  }
  set_needs_display();
  return added;
}

void TabView::select_tab_at(int index) {
  if (index < 0 || index >= number_of_tabs()) return;
  selected_ = index;
  // Every content view but the selected one is hidden, so exactly one tab's content shows.
  for (int i = 0; i < number_of_tabs(); ++i) tabs_[i].content->set_hidden(i != selected_);
  set_needs_display();
}

View* TabView::tab_content(int index) const {
  if (index < 0 || index >= number_of_tabs()) return nullptr;
  return tabs_[index].content;
}

std::optional<Rect> TabView::label_rect(int index) const {
  if (index < 0 || index >= number_of_tabs()) return std::nullopt;
  const gfx::Font font = system_font();
  double x = 0;
  // The loop has no bound of its own; the range check above guarantees that `i` reaches `index`.
  for (int i = 0;; ++i) {
    const double width = gfx::measure(tabs_[i].label, font).width + kLabelPadding;
    // With y up, the label row sits at the top: it starts at height minus kTabHeight.
    if (i == index) return Rect{x, frame().height - kTabHeight, width, kTabHeight};
    x += width;
  }
}

TextBox TabView::label_box(int index) const {
  // Dereferences label_rect without a check, so `index` must be in range; every caller here loops
  // within number_of_tabs().
  return look::single_line_box(tabs_[index].label, system_font(), *label_rect(index),
                               look::Align::Centre);
}

bool TabView::text_boxes(std::vector<TextBox>& boxes) const {
  for (int i = 0; i < number_of_tabs(); ++i) boxes.push_back(label_box(i));
  return true;
}

void TabView::draw(gfx::Canvas& canvas) const {
  const double row_bottom = frame().height - kTabHeight;
  canvas.fill(Rect{0, row_bottom, frame().width, kTabHeight}, look::kBezel);
  for (int i = 0; i < number_of_tabs(); ++i) {
    const Rect label = *label_rect(i);
    if (i == selected_) {
      canvas.fill(label, look::kWhite);
      canvas.stroke(Rect{label.x + 0.5, label.y + 0.5, label.width - 1, label.height - 1},
                    look::kBorder, 1);
    }
    draw_text_box(canvas, label_box(i), look::kText);
  }
  canvas.line(gfx::Point{0, row_bottom + 0.5}, gfx::Point{frame().width, row_bottom + 0.5},
              look::kBorder, 1);
}

bool TabView::mouse_down(const MouseEvent& event) {
  for (int i = 0; i < number_of_tabs(); ++i) {
    // The first label containing the point wins. A click outside the label row returns false and
    // is not taken.
    if (contains(*label_rect(i), event.location)) {
      select_tab_at(i);
      return true;
    }
  }
  return false;
}

const char* TabView::kind() const { return "tabs"; }

void TabView::describe_into(plist::Dictionary& shows) const {
  plist::Array labels;
  for (const Tab& tab : tabs_) labels.push_back(tab.label);
  shows.set("tabs", std::move(labels));
  shows.set("selected", selected_);
}

Rect TabView::content_rect() const {
  // Clamped at zero, so a view shorter than the label row gives its content no height rather than
  // a negative one.
  return Rect{0, 0, frame().width, std::max(0.0, frame().height - kTabHeight)};
}

void TabView::frame_size_did_change() {
  for (const Tab& tab : tabs_) tab.content->set_frame(content_rect());
}

}  // namespace platform::ui
