// The window a pop-up button's menu (or a combo box's list) opens in: one row per visible item,
// the rows listed in its state ("shows" → "rows": title, index, y, height in window points) so
// a click can be aimed at one. It never destroys itself: closing hides it and leaves the
// registry, and its control destroys it later, outside the menu's own event handling.
//
// The menu is at least as wide as its control and as its widest title needs; the rows are a
// view (kind "menu") whose entry in the state says whether every title fits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace platform::ui {

class View;

struct PopUpItem {
  std::string title;
  int tag = 0;
  bool hidden = false;
  bool separator = false;
};

// What a menu window lists and tells of the choice: a pop-up button, or a combo box's list.
class PopUpMenuOwner {
 public:
  virtual const std::vector<PopUpItem>& items() const = 0;
  // The item the menu marks; -1 for none.
  virtual int index_of_selected_item() const = 0;
  // Called as the user chooses `index` (the menu has closed already); false when it cannot be.
  virtual bool choose_item(int index) = 0;

 protected:
  ~PopUpMenuOwner() = default;
};

class PopUpMenuWindow : public Window {
 public:
  static constexpr double kRowHeight = 18;
  static constexpr double kSeparatorHeight = 8;
  static constexpr double kMinimumWidth = 100;

  // Rows for the owner's visible items, top-left corner at `top_left` (screen points), at
  // least `width` wide.
  PopUpMenuWindow(PopUpMenuOwner& owner, std::string program, std::string name, Point top_left,
                  double width);

  bool is_closed() const { return closed_; }
  // Hides the window, writes that to its state and leaves the registry.
  void close();
  // Escape closes the menu with nothing chosen.
  bool key_down(std::string_view characters) override;

 protected:
  void mouse_down(const MouseEvent& event) override;
  void mouse_up(const MouseEvent& event) override;

 private:
  class RowsView;
  struct Row {
    std::string title;
    int index = -1;  // -1: a separator
    double y = 0;    // bottom edge, window points
    double height = 0;
  };

  // The item under `location`; -1 on a separator or outside the rows.
  int item_at(Point location) const;
  // Closes, then lets the owner choose: the owner's action may destroy this window.
  void choose(int index);

  PopUpMenuOwner& owner_;
  std::vector<Row> rows_;
  int selected_ = -1;
  bool closed_ = false;
};

// The menu window of one control: opened below the control in a window of its own named
// "<window><suffix>" and registered with the control's window; a menu replaced or closed waits
// one opening longer before it goes, as it may still be handling the click that chose.
class MenuWindowSlot {
 public:
  MenuWindowSlot() = default;
  ~MenuWindowSlot();
  MenuWindowSlot(const MenuWindowSlot&) = delete;
  MenuWindowSlot& operator=(const MenuWindowSlot&) = delete;

  // Nothing when `anchor` is in no window of a registry or `owner` has no visible item.
  void open(PopUpMenuOwner& owner, const View& anchor, const char* suffix);
  bool is_open() const;
  void close();

 private:
  std::unique_ptr<PopUpMenuWindow> menu_;
  std::unique_ptr<PopUpMenuWindow> retired_;
};

}  // namespace platform::ui
