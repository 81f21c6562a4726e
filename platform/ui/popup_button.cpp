/*
 * Keeps a pop-up button's items, its selected index and its action, and draws the selected title
 * beside a menu arrow. A click opens the menu through the MenuWindowSlot member, which gets the
 * button as both the menu's owner and its anchor. The menu window calls back into choose_item,
 * which selects the item and runs the action. Selecting by program (add_item, select_item_at) only
 * asks for a redraw. Moving the button to another window closes any open menu.
 */
#include "platform/ui/popup_button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/popup_menu_window.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Points at the right edge kept for the arrow; both the title box and fitting_width leave them to
// it.
constexpr double kArrowWidth = 16;
// Points between the bezel's left edge and the title.
constexpr double kTitleInset = 8;

// Only choose_item uses this, so select_item_at refuses separators but still selects a hidden
// item.
bool choosable(const PopUpItem& item) { return !item.separator && !item.hidden; }

}  // namespace

PopUpButton::PopUpButton(Rect frame) : View(frame) {}

PopUpButton::~PopUpButton() = default;

void PopUpButton::remove_all_items() {
  items_.clear();
  // With nothing selected, selected_item gives nullptr, so no title is drawn or reported.
  selected_ = -1;
  set_needs_display();
}

void PopUpButton::add_item(std::string title, int tag) {
  items_.push_back(PopUpItem{std::move(title), tag, false, false});
  // A pop-up button shows an item as soon as it has one.
  if (selected_ < 0) selected_ = static_cast<int>(items_.size()) - 1;
  set_needs_display();
}

void PopUpButton::add_separator() {
  items_.push_back(PopUpItem{"", 0, false, true});
  set_needs_display();
}

PopUpItem* PopUpButton::item_at(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return &items_[index];
}

int PopUpButton::index_of_item_with_tag(int tag) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Separators carry tag 0 from add_separator, so skipping them keeps a search for tag 0 from
    // landing on one.
    if (!items_[i].separator && items_[i].tag == tag) return static_cast<int>(i);
  }
  return -1;
}

void PopUpButton::set_item_hidden(int index, bool hidden) {
  if (PopUpItem* item = item_at(index)) {
    item->hidden = hidden;
    set_needs_display();
  }
}

const PopUpItem* PopUpButton::selected_item() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return nullptr;
  return &items_[selected_];
}

void PopUpButton::select_item_at(int index) {
  const PopUpItem* item = item_at(index);
  if (item == nullptr || item->separator) return;
  selected_ = index;
  set_needs_display();
}

void PopUpButton::open_menu() {
  menu_.open(*this, *this, ".menu");
  set_needs_display();
}

bool PopUpButton::is_menu_open() const { return menu_.is_open(); }

bool PopUpButton::choose_item(int index) {
  const PopUpItem* item = item_at(index);
  if (item == nullptr || !choosable(*item)) return false;
  selected_ = index;
  set_needs_display();
  if (action_) {
    // A copy: the action may destroy this button.
    Action action = action_;
    action(*this);
  }
  return true;
}

TextBox PopUpButton::title_box(std::string title) const {
  // The bezel less the arrow, never negative: a 100-point-wide button leaves a 84-point box, with
  // the title 8 points in from the left.
  const Rect box{0, 0, std::max(0.0, frame().width - kArrowWidth), frame().height};
  return look::single_line_box(std::move(title), system_font(), box, look::Align::Left,
                               kTitleInset);
}

double PopUpButton::fitting_width() const {
  double widest = 0;
  for (const PopUpItem& item : items_) {
    if (item.separator || item.hidden) continue;
    widest = std::max(widest, std::ceil(measure(title_box(item.title)).width));
  }
  // Insets on both sides, the widest rounded-up title and the arrow: a widest title of 60.3 points
  // gives 8 + 61 + 8 + 16 = 93.
  return kTitleInset + widest + kTitleInset + kArrowWidth;
}

bool PopUpButton::text_boxes(std::vector<TextBox>& boxes) const {
  if (const PopUpItem* item = selected_item()) boxes.push_back(title_box(item->title));
  return true;
}

void PopUpButton::draw(gfx::Canvas& canvas) const {
  // The bezel is drawn pressed while the menu is open.
  look::bezel(canvas, bounds(), is_menu_open(), true);
  if (const PopUpItem* item = selected_item()) {
    draw_text_box(canvas, title_box(item->title), look::kText);
  }
  look::menu_arrow(canvas, gfx::Point{frame().width - kArrowWidth / 2, frame().height / 2});
}

bool PopUpButton::mouse_down(const MouseEvent&) {
  open_menu();
  return true;
}

const char* PopUpButton::kind() const { return "popup"; }

void PopUpButton::describe_into(plist::Dictionary& shows) const {
  plist::Array titles;
  for (const PopUpItem& item : items_) {
    if (item.hidden) continue;
    titles.push_back(item.separator ? std::string("-") : item.title);
  }
  shows.set("items", std::move(titles));
  shows.set("selected", selected_);
  const PopUpItem* item = selected_item();
  shows.set("selected_title", item ? item->title : std::string());
  shows.set("menu_open", is_menu_open());
}

void PopUpButton::view_did_move_to_window() {
  // The menu was placed for the old window.
  menu_.close();
}

}  // namespace platform::ui
