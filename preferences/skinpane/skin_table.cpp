/*
 * Holds the enabled flag, which blocks clicks and is added to the table's description, and passes
 * dropped paths to the drop action as a vector, always answering the drop with an empty string.
 */
#include "preferences/skinpane/skin_table.h"

namespace skinpane {

void SkinTable::set_enabled(bool enabled) {
  // The table is redrawn only when the flag actually changes.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  set_needs_display();
}

bool SkinTable::mouse_down(const platform::ui::MouseEvent& event) {
  if (!enabled_) return false;
  return TableView::mouse_down(event);
}

std::string SkinTable::perform_file_drop(const Paths& paths, platform::ui::Point) {
  if (drop_action_) drop_action_(Files(paths.begin(), paths.end()));
  return {};
}

void SkinTable::describe_into(platform::plist::Dictionary& shows) const {
  TableView::describe_into(shows);
  shows.set("enabled", platform::plist::Value(enabled_));
}

}  // namespace skinpane
