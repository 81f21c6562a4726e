// A combo box: a text field the user may type in, with a list of items beside it. A click on
// the arrow at its right opens the list in a window of its own ("<window>.list", as a pop-up
// button's menu opens); choosing a row puts that item's title in the field and runs the action.
// An editing that ends with another text (Return, Tab, or leaving the field; not Escape) runs
// the action too. The selected index is the item whose title is the text, -1 when none is.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/popup_menu_window.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ComboBox : public View, public PopUpMenuOwner {
 public:
  using Action = std::function<void(ComboBox& sender)>;

  static constexpr double kArrowWidth = 18;

  explicit ComboBox(Rect frame);
  ~ComboBox() override;

  void add_item(std::string title);
  void remove_all_items();
  const std::vector<PopUpItem>& items() const override { return items_; }

  int index_of_selected_item() const override;
  // Puts item `index`'s title in the field; no action runs. Nothing for an index out of range.
  void select_item_at(int index);
  // As the user chooses from the list: the title goes in the field, then the action runs;
  // false for an index out of range.
  bool choose_item(int index) override;

  const std::string& text() const { return field_->text(); }
  // Set by the program: no action runs.
  void set_text(std::string text);
  bool is_editable() const { return field_->is_editable(); }
  void set_editable(bool editable) { field_->set_editable(editable); }
  void set_action(Action action) { action_ = std::move(action); }

  // The list window; nothing when the box is in no window of a registry or has no items.
  void open_list();
  bool is_list_open() const { return list_.is_open(); }
  // The text typed into, a subview filling the box left of the arrow.
  TextField& field() { return *field_; }

  void draw(gfx::Canvas& canvas) const override;
  bool mouse_down(const MouseEvent& event) override;

 protected:
  const char* kind() const override;
  // "items" (titles), "selected" (index), "text", "list_open".
  void describe_into(plist::Dictionary& shows) const override;
  void view_did_move_to_window() override;
  void frame_size_did_change() override;

 private:
  void editing_ended(const std::string& text, TextMovement movement);
  void run_action();

  std::vector<PopUpItem> items_;
  TextField* field_ = nullptr;
  std::string text_at_start_;
  Action action_;
  MenuWindowSlot list_;
};

}  // namespace platform::ui
