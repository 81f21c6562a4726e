/*
 * Draws a link's text in blue and underlines it while hovered. mouseEntered and mouseExited swap
 * the window's cursor to the pointing hand and back and flip hover_, and each redraws the link. A
 * click runs the action unless the text equals kNotDefined. Moving into a KEPAboutFace window
 * registers the link for pointer tracking there.
 */
#include "IMKKEP/windows/LinkFieldView.h"

#include <cmath>

#include "IMKKEP/windows/KEPAboutFace.h"
#include "platform/ui/controls.h"

namespace imkkep {
namespace {
constexpr platform::gfx::Colour kLinkBlue{0, 0, 1, 1};

platform::gfx::Font link_font() {
  return {"Lucida Grande", std::floor(platform::ui::kSmallSystemFontSize)};
}
}  // namespace

LinkFieldView::LinkFieldView(platform::ui::Rect frame) : View(frame) {}

void LinkFieldView::setText(std::string_view text) {
  // An empty text is ignored, so the link keeps its previous text.
  if (text.empty()) return;
  text_ = std::string(text);
  set_needs_display();
}

void LinkFieldView::mouseEntered() {
  if (platform::ui::Window* window = this->window()) {
    // The cursor in place is remembered so that mouseExited can restore it.
    last_cursor_ = window->cursor();
    window->set_cursor("pointing-hand");
  }
  hover_ = true;
  set_needs_display();
}

void LinkFieldView::mouseExited() {
  // The cursor is restored only if one was saved; clearing it afterwards means a second exit
  // without an entry changes nothing.
  if (platform::ui::Window* window = this->window(); window != nullptr && !last_cursor_.empty()) {
    window->set_cursor(last_cursor_);
  }
  last_cursor_.clear();
  hover_ = false;
  set_needs_display();
}

platform::ui::TextBox LinkFieldView::text_box() const {
  platform::ui::TextBox box;
  box.text = text_;
  box.font = link_font();
  box.box = bounds();
  return box;
}

void LinkFieldView::draw(platform::gfx::Canvas& canvas) const {
  const platform::ui::TextBox box = text_box();
  platform::ui::draw_text_box(canvas, box, kLinkBlue);
  if (hover_) {
    const platform::gfx::TextMetrics metrics = platform::ui::measure(box);
    const platform::ui::Point origin = platform::ui::text_origin(box, metrics);
    // The underline runs one point beyond the ascent from the text origin and spans the measured
    // text width.
    const double baseline = origin.y - metrics.ascent - 1;
    canvas.line({origin.x, baseline}, {origin.x + metrics.width, baseline}, kLinkBlue, 1);
  }
}

bool LinkFieldView::mouse_down(const platform::ui::MouseEvent&) {
  // The click is still consumed, so it goes no further.
  if (text_ == kNotDefined) return true;
  if (action_) {
    // A copy: the action may replace it.
    std::function<void()> action = action_;
    action();
  }
  return true;
}

void LinkFieldView::mouse_up(const platform::ui::MouseEvent&) {}

void LinkFieldView::describe_into(platform::plist::Dictionary& shows) const {
  shows.set("text", text_);
  shows.set("hover", hover_);
}

bool LinkFieldView::text_boxes(std::vector<platform::ui::TextBox>& boxes) const {
  boxes.push_back(text_box());
  return true;
}

void LinkFieldView::view_did_move_to_window() {
  // Only an about face tracks the link; in any other window, nothing registers it here.
  if (auto* face = dynamic_cast<KEPAboutFace*>(window())) face->trackLink(*this);
}

}  // namespace imkkep
