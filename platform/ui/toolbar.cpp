/*
 * Implements toolbar items and the toolbar that lines them up in a row. Items are subviews of the
 * toolbar: each item finds its toolbar by casting its superview and sizes its icon and label from
 * the toolbar's display and size modes, or from regular sizes with both shown when it has no
 * toolbar. Changes that can alter widths or height (a label, a mode, visibility, a new item) call
 * Toolbar::relayout, which frames the items left to right and then has the owning window lay out
 * again. The selection lives in the toolbar as an identifier string that items compare with their
 * own when they draw and describe themselves.
 */
#include "platform/ui/toolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/image.h"
#include "platform/gfx/path.h"
#include "platform/ui/control_drawing.h"
#include "platform/ui/controls.h"

namespace platform::ui {
namespace {

// Used inside each item (above the icon, below the label) and around the items in the toolbar,
// which is why the height adds it four times.
constexpr double kPadding = 4;
constexpr double kItemGap = 4;
constexpr double kIconLabelGap = 2;
constexpr double kMinItemWidth = 48;
constexpr gfx::Colour kToolbarFill{0.86, 0.86, 0.86, 1};
constexpr gfx::Colour kSelectedFill{0.74, 0.74, 0.74, 1};

// A null toolbar gets the regular sizes: 32-point icons and 15-point labels unless the toolbar is
// small.
double icon_side(const Toolbar* toolbar) { return toolbar && toolbar->is_small() ? 24 : 32; }
double label_height(const Toolbar* toolbar) { return toolbar && toolbar->is_small() ? 13 : 15; }
gfx::Font label_font(const Toolbar* toolbar) {
  return system_font(toolbar && toolbar->is_small() ? 10 : kSmallSystemFontSize);
}

// Default, and any value outside the listed enumerators, falls out of the switch to "default".
const char* display_mode_name(ToolbarDisplayMode mode) {
  switch (mode) {
    case ToolbarDisplayMode::IconAndLabel: return "iconAndLabel";
    case ToolbarDisplayMode::IconOnly: return "iconOnly";
    case ToolbarDisplayMode::LabelOnly: return "labelOnly";
    case ToolbarDisplayMode::Default: break;
  }
  return "default";
}

const char* size_mode_name(ToolbarSizeMode mode) {
  switch (mode) {
    case ToolbarSizeMode::Regular: return "regular";
    case ToolbarSizeMode::Small: return "small";
    case ToolbarSizeMode::Default: break;
  }
  return "default";
}

}  // namespace

// ToolbarItem ----------------------------------------------------------------------------------

ToolbarItem::ToolbarItem(std::string identifier) { set_identifier(std::move(identifier)); }

// Null when the item has no superview or its superview is not a Toolbar.
Toolbar* ToolbarItem::toolbar() const { return dynamic_cast<Toolbar*>(superview()); }

void ToolbarItem::set_label(std::string label) {
  label_ = std::move(label);
  // Relayout first: the label's width sets this item's width and so the x of every item after it.
  if (Toolbar* bar = toolbar()) bar->relayout();
  set_needs_display();
}

// An empty palette label falls back to the label, so setting it to "" restores the label.
const std::string& ToolbarItem::palette_label() const {
  return palette_label_.empty() ? label_ : palette_label_;
}

void ToolbarItem::set_palette_label(std::string label) {
  palette_label_ = std::move(label);
  set_needs_display();
}

void ToolbarItem::set_tool_tip(std::string tip) {
  tool_tip_ = std::move(tip);
  set_needs_display();
}

void ToolbarItem::set_image(std::optional<gfx::Surface> image) {
  image_ = std::move(image);
  // A directly set image carries no path; set_image_path writes its path back after this call.
  image_path_.clear();
  set_needs_display();
}

bool ToolbarItem::set_image_path(const std::filesystem::path& path, std::string* error) {
  // The path is recorded even when loading fails and the icon is cleared, so the state still shows
  // which file was asked for.
  std::optional<gfx::Surface> image = gfx::load_image(path, error);
  const bool loaded = image.has_value();
  set_image(std::move(image));
  image_path_ = path.string();
  return loaded;
}

void ToolbarItem::set_selectable(bool selectable) {
  selectable_ = selectable;
  if (!selectable) {
    // An unselectable item cannot stay selected; "" is always accepted and clears the selection.
    if (Toolbar* bar = toolbar(); bar && bar->selected_item_identifier() == identifier()) {
      bar->set_selected_item_identifier("");
    }
  }
  set_needs_display();
}

void ToolbarItem::set_enabled(bool enabled) {
  enabled_ = enabled;
  // Drops the pressed fill so a disabled item is not left drawn as held down.
  if (!enabled) pressed_ = false;
  set_needs_display();
}

Rect ToolbarItem::image_rect() const {
  const Toolbar* bar = toolbar();
  if (bar && !bar->shows_icons()) return Rect{};
  const double side = icon_side(bar);
  // Centred across, hanging from the top on a y-up frame. With a 48-by-57 item: x = floor(16/2) =
  // 8, y = 57 - 4 - 32 = 21, so the icon spans 21 to 53.
  return Rect{std::floor((frame().width - side) / 2), frame().height - kPadding - side, side, side};
}

Rect ToolbarItem::label_rect() const {
  const Toolbar* bar = toolbar();
  if (bar && !bar->shows_labels()) return Rect{};
  const double height = label_height(bar);
  // Alone, the label is centred; under an icon it sits at the bottom.
  const double y = bar && !bar->shows_icons() ? std::floor((frame().height - height) / 2)
                                               : kPadding;
  return Rect{0, y, frame().width, height};
}

double ToolbarItem::preferred_width() const {
  const Toolbar* bar = toolbar();
  // Never under 48 points; a label measuring 61.3 points wide needs ceil(61.3) + 8 = 70.
  double width = kMinItemWidth;
  if (!bar || bar->shows_icons()) width = std::max(width, icon_side(bar) + 2 * kPadding);
  if (!bar || bar->shows_labels()) {
    width = std::max(width, std::ceil(gfx::measure(label_, label_font(bar)).width) + 2 * kPadding);
  }
  return width;
}

void ToolbarItem::perform_click() {
  if (!enabled_) return;
  // Cleared here too, since a click can come from code and not only from mouse_up.
  pressed_ = false;
  if (Toolbar* bar = toolbar(); bar && selectable_) bar->set_selected_item_identifier(identifier());
  set_needs_display();
  if (!action_) return;
  // A copy: the action may remove this item.
  Action action = action_;
  action(*this);
}

void ToolbarItem::draw(gfx::Canvas& canvas) const {
  const Toolbar* bar = toolbar();
  // An empty identifier is excluded, since "" in the toolbar means nothing is selected.
  const bool selected = bar && !identifier().empty() && bar->selected_item_identifier() == identifier();
  if (selected || pressed_) {
    // The pressed colour wins over the selected one when both apply; the fill is inset by one
    // point with 4-point corners.
    canvas.fill(gfx::Path::rounded_rectangle(Rect{1, 1, frame().width - 2, frame().height - 2}, 4),
                pressed_ ? look::kBezelPressed : kSelectedFill);
  }
  // A disabled item's icon is drawn at 40% opacity, its label in the disabled text colour.
  const double alpha = enabled_ ? 1 : 0.4;
  const Rect icon = image_rect();
  if (icon.width > 0 && image_) canvas.draw(*image_, icon, alpha);
  if (label_rect().width > 0) {
    draw_text_box(canvas, label_box(), enabled_ ? look::kText : look::kDisabledText);
  }
}

TextBox ToolbarItem::label_box() const {
  // The same box is drawn and handed to the clipping checks, so they measure what is shown.
  return look::single_line_box(label_, label_font(toolbar()), label_rect(), look::Align::Centre,
                               2);
}

bool ToolbarItem::text_boxes(std::vector<TextBox>& boxes) const {
  // Only a label that is drawn is listed; with labels hidden the rect is empty.
  if (label_rect().width > 0) boxes.push_back(label_box());
  return true;
}

bool ToolbarItem::mouse_down(const MouseEvent& event) {
  // A disabled item does not take the mouse down.
  if (!enabled_) return false;
  pressed_ = contains(bounds(), event.location);
  set_needs_display();
  return true;
}

void ToolbarItem::mouse_up(const MouseEvent& event) {
  pressed_ = false;
  set_needs_display();
  // Last: the action may remove this item.
  if (enabled_ && contains(bounds(), event.location)) perform_click();
}

const char* ToolbarItem::kind() const { return "toolbaritem"; }

void ToolbarItem::describe_into(plist::Dictionary& shows) const {
  shows.set("label", label_);
  shows.set("paletteLabel", palette_label());
  shows.set("toolTip", tool_tip_);
  shows.set("image", image_path_);
  shows.set("hasImage", image_.has_value());
  shows.set("selectable", selectable_);
  shows.set("enabled", enabled_);
  const Toolbar* bar = toolbar();
  shows.set("selected", bar && bar->selected_item_identifier() == identifier());
}

// Toolbar --------------------------------------------------------------------------------------

Toolbar::Toolbar(std::string identifier) { set_identifier(std::move(identifier)); }

ToolbarItem* Toolbar::add_item(std::string identifier, std::string label) {
  // An empty or repeated identifier is refused before anything is created.
  if (identifier.empty() || item(identifier) != nullptr) return nullptr;
  auto made = std::make_unique<ToolbarItem>(std::move(identifier));
  // Added before the label is set so that set_label finds the toolbar and sizes the label in the
  // toolbar's modes.
  ToolbarItem& added = add_subview(std::move(made));
  added.set_label(std::move(label));
  relayout();
  return &added;
}

ToolbarItem* Toolbar::item(std::string_view identifier) const {
  // Linear scan in subview order; subviews that are not items are skipped.
  for (const auto& sub : subviews()) {
    auto* found = dynamic_cast<ToolbarItem*>(sub.get());
    if (found && found->identifier() == identifier) return found;
  }
  return nullptr;
}

std::vector<ToolbarItem*> Toolbar::items() const {
  std::vector<ToolbarItem*> all;
  for (const auto& sub : subviews()) {
    if (auto* found = dynamic_cast<ToolbarItem*>(sub.get())) all.push_back(found);
  }
  return all;
}

bool Toolbar::set_selected_item_identifier(std::string_view identifier) {
  // "" skips the lookup and clears the selection.
  if (!identifier.empty()) {
    const ToolbarItem* chosen = item(identifier);
    if (chosen == nullptr || !chosen->is_selectable()) return false;
  }
  // Redraws only on a real change, but an unchanged valid identifier still returns true.
  if (selected_ != identifier) {
    selected_ = std::string(identifier);
    set_needs_display();
  }
  return true;
}

void Toolbar::set_display_mode(ToolbarDisplayMode mode) {
  display_mode_ = mode;
  relayout();
}

void Toolbar::set_size_mode(ToolbarSizeMode mode) {
  size_mode_ = mode;
  relayout();
}

void Toolbar::set_visible(bool visible) {
  set_hidden(!visible);
  relayout();
}

bool Toolbar::shows_icons() const { return display_mode_ != ToolbarDisplayMode::LabelOnly; }
bool Toolbar::shows_labels() const { return display_mode_ != ToolbarDisplayMode::IconOnly; }

double Toolbar::height() const {
  if (is_hidden()) return 0;
  double inside = 0;
  // Regular with icon and label: 32 + 15 + 2 + 16 = 65; small and icon-only: 24 + 16 = 40.
  if (shows_icons()) inside += icon_side(this);
  if (shows_labels()) inside += label_height(this);
  if (shows_icons() && shows_labels()) inside += kIconLabelGap;
  // The items' own padding and the toolbar's around them.
  return inside + 4 * kPadding;
}

double Toolbar::fitting_width() const {
  if (is_hidden()) return 0;
  double width = kPadding;
  for (const ToolbarItem* each : items()) width += each->preferred_width() + kItemGap;
  // Removes the gap added after the last item. Items 48 and 70 wide: 4 + 52 + 74 - 4 + 4 = 130;
  // with no items the result is 4.
  return width - kItemGap + kPadding;
}

void Toolbar::relayout() {
  // A hidden toolbar's height of 0 gives -8 here, which the frames clamp to 0.
  const double item_height = height() - 2 * kPadding;
  double x = kPadding;
  for (ToolbarItem* each : items()) {
    const double width = each->preferred_width();
    each->set_frame(Rect{x, kPadding, width, std::max(0.0, item_height)});
    x += width + kItemGap;
  }
  // Only the toolbar that the window holds as its own reaches the window.
  if (Window* owner = window(); owner && owner->toolbar() == this) {
    // The window widens to show every item.
    owner->set_frame(owner->frame());
    owner->layout_views();
    owner->set_needs_display();
  }
  set_needs_display();
}

void Toolbar::frame_size_did_change() {
  // A resize changes only the items' heights; x and widths stay as relayout set them.
  const double item_height = std::max(0.0, frame().height - 2 * kPadding);
  for (ToolbarItem* each : items()) {
    Rect placed = each->frame();
    // Items already at this height are left alone, saving a set_frame call each.
    if (placed.height == item_height) continue;
    placed.height = item_height;
    each->set_frame(placed);
  }
}

void Toolbar::draw(gfx::Canvas& canvas) const {
  // The fill covers the whole toolbar before the parting line is drawn over its bottom edge.
  canvas.fill(bounds(), kToolbarFill);
  // The line that parts the toolbar from the content.
  canvas.line(gfx::Point{0, 0.5}, gfx::Point{frame().width, 0.5}, look::kBorder, 1);
}

const char* Toolbar::kind() const { return "toolbar"; }

void Toolbar::describe_into(plist::Dictionary& shows) const {
  shows.set("displayMode", display_mode_name(display_mode_));
  shows.set("sizeMode", size_mode_name(size_mode_));
  shows.set("visible", !is_hidden());
  shows.set("selected", selected_);
  plist::Array identifiers;
  // Identifiers in subview order, which is the order the items were added and are laid out.
  for (const ToolbarItem* each : items()) identifiers.push_back(plist::Value(each->identifier()));
  shows.set("items", std::move(identifiers));
}

}  // namespace platform::ui
