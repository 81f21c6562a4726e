/*
 * Builds a combo box from an editable TextField subview on the left and a drawn arrow on the
 * right, with items_ feeding the list that list_ opens. When the user finishes editing, the
 * field's handler reaches editing_ended. That method compares the text with text_at_start_ to
 * decide whether the action runs. set_text moves that baseline, so text the program sets never
 * runs the action. The selected index is not stored; it is found by matching titles against the
 * field's text.
 */
#include "platform/ui/combo_box.h"

#include <algorithm>

#include "platform/ui/control_drawing.h"

namespace platform::ui {
namespace {

// A box 100 wide gives the field 82; a box narrower than kArrowWidth gives it 0.
Rect field_frame(const Rect& box) {
  return Rect{0, 0, std::max(0.0, box.width - ComboBox::kArrowWidth), box.height};
}

}  // namespace

ComboBox::ComboBox(Rect frame) : View(frame) {
  // add_subview takes the field; the box keeps only a pointer to it.
  field_ = &add_subview(std::make_unique<TextField>(field_frame(frame)));
  field_->set_editable(true);
  field_->set_end_editing_handler(
      [this](TextField&, const std::string& text, TextMovement movement) {
        editing_ended(text, movement);
      });
}

ComboBox::~ComboBox() = default;

void ComboBox::add_item(std::string title) {
  items_.push_back(PopUpItem{std::move(title), 0, false, false});
  set_needs_display();
}

void ComboBox::remove_all_items() {
  items_.clear();
  list_.close();
  set_needs_display();
}

int ComboBox::index_of_selected_item() const {
  // The first equal title wins: with items a, b, a and the text a, the index is 0.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].title == text()) return static_cast<int>(i);
  }
  return -1;
}

void ComboBox::select_item_at(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  set_text(items_[index].title);
}

bool ComboBox::choose_item(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  // The text is set before the action runs, so the action reads the chosen title.
  set_text(items_[index].title);
  run_action();
  return true;
}

void ComboBox::set_text(std::string text) {
  field_->set_text(std::move(text));
  // An editing under way now ends from this text.
  text_at_start_ = field_->text();
  set_needs_display();
}

void ComboBox::open_list() {
  list_.open(*this, *this, ".list");
  set_needs_display();
}

void ComboBox::editing_ended(const std::string& text, TextMovement movement) {
  const bool changed = text != text_at_start_;
  // The baseline moves even on Escape, so a cancelled change is not reported by the next end of
  // editing either.
  text_at_start_ = text;
  if (movement != TextMovement::Cancel && changed) run_action();
}

void ComboBox::run_action() {
  if (!action_) return;
  // A copy: the action may remove this box.
  Action action = action_;
  action(*this);
}

void ComboBox::draw(gfx::Canvas& canvas) const {
  // The arrow box is clamped to the frame: a box 10 wide draws its arrow box from 0 to 10.
  const Rect arrow_box{std::max(0.0, frame().width - kArrowWidth), 0,
                       std::min(kArrowWidth, frame().width), frame().height};
  look::text_field_frame(canvas, field_frame(frame()));
  look::bezel(canvas, arrow_box, is_list_open(), false);
  look::menu_arrow(canvas, gfx::Point{arrow_box.x + arrow_box.width / 2, frame().height / 2});
}

bool ComboBox::mouse_down(const MouseEvent& event) {
  // The field takes the clicks on the text; what reaches here fell on the arrow.
  if (event.location.x < frame().width - kArrowWidth) return false;
  open_list();
  return true;
}

const char* ComboBox::kind() const { return "combobox"; }

void ComboBox::describe_into(plist::Dictionary& shows) const {
  plist::Array titles;
  for (const PopUpItem& item : items_) titles.push_back(item.title);
  shows.set("items", std::move(titles));
  shows.set("selected", index_of_selected_item());
  shows.set("text", text());
  shows.set("list_open", is_list_open());
}

void ComboBox::view_did_move_to_window() {
  // The list was placed for the old window.
  list_.close();
}

// Keeps the field's width beside the arrow when the box is resized.
void ComboBox::frame_size_did_change() { field_->set_frame(field_frame(frame())); }

}  // namespace platform::ui
