// The list of skins: a table that takes no clicks while skins are off, shows whether it is
// enabled in its state, draws its text cells vertically centred in the tall preview rows, and
// hands the files dropped on it to the pane.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/ui/file_drop.h"
#include "platform/ui/table_view.h"

namespace skinpane {

class SkinTable : public platform::ui::TableView, public platform::ui::FileDropTarget {
 public:
  using Files = std::vector<std::filesystem::path>;
  using TableView::TableView;

  // What a drop does with its files, in the order they were dropped.
  void set_drop_action(std::function<void(const Files&)> action) { drop_action_ = std::move(action); }
  // Every drop is taken, as a copy; the pane picks the packages out of it.
  std::string perform_file_drop(const Paths& paths, platform::ui::Point location) override;

  void set_enabled(bool enabled);
  bool is_enabled() const { return enabled_; }

  bool mouse_down(const platform::ui::MouseEvent& event) override;

 protected:
  void describe_into(platform::plist::Dictionary& shows) const override;

 private:
  bool enabled_ = true;
  std::function<void(const Files&)> drop_action_;
};

}  // namespace skinpane
