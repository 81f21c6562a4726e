/*
 * Builds the menu window from its owner's visible items and turns clicks in it into a choice. The
 * constructor lays out one row per visible item from the top down. It writes the rows and the
 * selected index into the window's state and gives the window a RowsView that draws from those
 * same rows. A click is mapped to a row's item index, and choosing closes the window before the
 * owner is told. MenuWindowSlot keeps the open menu and the one before it, so a menu is destroyed
 * only at the next opening or with the slot.
 */
#include "platform/ui/popup_menu_window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gfx/canvas.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/view.h"
#include "platform/ui/window_registry.h"

namespace platform::ui {
namespace {

// Points left of a title, where the selected item's check mark goes, and right of it.
constexpr double kTitleInset = 18;
constexpr double kRightPadding = 10;

}  // namespace

// The rows as drawn: the background, each title, and a check mark by the selected item.
class PopUpMenuWindow::RowsView : public View {
 public:
  explicit RowsView(const PopUpMenuWindow& menu) : menu_(menu) {}

  // Static so the constructor can measure titles before the view exists.
  static TextBox title_box(const Row& row, double width) {
    return look::single_line_box(row.title, system_font(), Rect{0, row.y, width, row.height},
                                 look::Align::Left, kTitleInset);
  }

  void draw(gfx::Canvas& canvas) const override {
    const double width = frame().width;
    canvas.fill(bounds(), look::kBezel);
    canvas.stroke(Rect{0.5, 0.5, width - 1, frame().height - 1}, look::kBorder, 1);
    for (const Row& row : menu_.rows_) {
      // A separator row is a line through its middle, 4 points in from each side.
      if (row.index < 0) {
        const double middle = row.y + row.height / 2;
        canvas.line(gfx::Point{4, middle}, gfx::Point{width - 4, middle}, look::kBorder, 1);
        continue;
      }
      // selected_ is copied from the owner when the window is built, so the mark does not follow
      // later selection changes.
      if (row.index == menu_.selected_) {
        look::text_in_box(canvas, "\u2713", system_font(), Rect{0, row.y, kTitleInset, row.height},
                          look::Align::Centre, look::kText);
      }
      draw_text_box(canvas, title_box(row, width), look::kText);
    }
  }

 protected:
  const char* kind() const override { return "menu"; }
  bool text_boxes(std::vector<TextBox>& boxes) const override {
    for (const Row& row : menu_.rows_) {
      if (row.index >= 0) boxes.push_back(title_box(row, frame().width));
    }
    return true;
  }

 private:
  const PopUpMenuWindow& menu_;
};

PopUpMenuWindow::PopUpMenuWindow(PopUpMenuOwner& owner, std::string program, std::string name,
                                 Point top_left, double width)
    : Window(std::move(program), std::move(name), Rect{}, kBorderlessWindowMask),
      owner_(owner),
      selected_(owner.index_of_selected_item()) {
  double height = 0;
  double widest = 0;
  const auto& items = owner.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Hidden items get no row, but rows keep the item's own index, so row.index always addresses
    // owner.items().
    if (items[i].hidden) continue;
    const bool separator = items[i].separator;
    Row row{separator ? std::string() : items[i].title, separator ? -1 : static_cast<int>(i), 0,
            separator ? kSeparatorHeight : kRowHeight};
    height += row.height;
    if (!separator) widest = std::max(widest, measure(RowsView::title_box(row, 0)).width);
    rows_.push_back(std::move(row));
  }
  // Rows run down from the top edge; y-up, so the first row has the largest y.
  double top = height;
  plist::Array listed;
  for (Row& row : rows_) {
    // Example: an item, a separator and an item give a height of 18 + 8 + 18 = 44, and y values of
    // 26, 18 and 0.
    top -= row.height;
    row.y = top;
    // Separators are drawn but left out of the listed rows, since they cannot be clicked to
    // choose.
    if (row.index < 0) continue;
    plist::Dictionary entry;
    entry.set("title", row.title);
    entry.set("index", row.index);
    entry.set("y", row.y);
    entry.set("height", row.height);
    listed.push_back(std::move(entry));
  }
  // Example: a 150-point title in a 90-point button gives max(90, 100, ceil(18 + 150 + 10)) = 178.
  width = std::max({width, kMinimumWidth, std::ceil(kTitleInset + widest + kRightPadding)});
  // The frame's origin is its bottom-left, so the window hangs down from top_left by its height.
  set_frame(Rect{top_left.x, top_left.y - height, width, height});
  set_level(kPopUpMenuWindowLevel);
  set_has_shadow(true);
  show("rows", std::move(listed));
  show("selected", selected_);
  set_content_view(std::make_unique<RowsView>(*this));
}

void PopUpMenuWindow::close() {
  // Closing twice does nothing, so a later click, the slot and Escape can each call it safely in
  // any order.
  if (closed_) return;
  closed_ = true;
  order_out();
  // Out of the registry, nobody else displays it: write the hidden state here.
  display_reporting_errors();
  if (registry()) registry()->remove(*this);
}

bool PopUpMenuWindow::key_down(std::string_view characters) {
  if (characters != "\x1b") return Window::key_down(characters);
  close();
  return true;
}

int PopUpMenuWindow::item_at(Point location) const {
  if (location.x < 0 || location.x >= frame().width) return -1;
  for (const Row& row : rows_) {
    if (location.y >= row.y && location.y < row.y + row.height) return row.index;
  }
  return -1;
}

void PopUpMenuWindow::choose(int index) {
  close();
  owner_.choose_item(index);
}

void PopUpMenuWindow::mouse_down(const MouseEvent& event) {
  // Events that reach the window after it has closed are ignored.
  if (closed_) return;
  const int index = item_at(event.location);
  // A click on a separator or outside the rows closes the menu with nothing chosen.
  if (index < 0) {
    close();
    return;
  }
  choose(index);
}

void PopUpMenuWindow::mouse_up(const MouseEvent& event) {
  if (closed_) return;
  // A release on a row chooses it (press on the button, drag, release); elsewhere it does not
  // close the menu, so the release that ends the opening click leaves it open.
  const int index = item_at(event.location);
  if (index >= 0) choose(index);
}

// Closing takes the open menu out of the registry before the unique_ptrs destroy both windows.
MenuWindowSlot::~MenuWindowSlot() { close(); }

void MenuWindowSlot::open(PopUpMenuOwner& owner, const View& anchor, const char* suffix) {
  Window* window = anchor.window();
  if (window == nullptr || window->registry() == nullptr) return;
  bool any_visible = false;
  for (const PopUpItem& item : owner.items()) {
    any_visible = any_visible || (!item.separator && !item.hidden);
  }
  if (!any_visible) return;

  // The current menu is closed and moved to retired_, which destroys the one retired before it.
  // The replaced menu may still be handling the click that led here, so it must outlive this call.
  close();
  retired_ = std::move(menu_);
  // The anchor's own origin in screen points, so the menu opens with its top edge at the control.
  const Point top_left = window->convert_to_screen(anchor.convert_to_window(Point{0, 0}));
  auto menu = std::make_unique<PopUpMenuWindow>(owner, window->program(),
                                                window->name() + suffix, top_left,
                                                anchor.frame().width);
  // If the registry refuses the window, it is destroyed here and menu_ stays empty, so is_open
  // reports false.
  if (!window->registry()->add(*menu)) return;
  menu->order_front();
  menu->display_reporting_errors();
  menu_ = std::move(menu);
}

bool MenuWindowSlot::is_open() const { return menu_ && !menu_->is_closed(); }

void MenuWindowSlot::close() {
  if (menu_) menu_->close();
}

}  // namespace platform::ui
