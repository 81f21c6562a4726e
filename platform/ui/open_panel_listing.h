// What the open panel's own browser lists: the entries of one folder, folders first, each
// saying whether the panel could take it; and the table that shows them, telling its owner of a
// row chosen (a click or the arrow keys) and a row opened (a double click). Where several may be
// chosen, Shift-click chooses the rows from the last plain click to the one clicked, and
// Control- or Command-click adds the row clicked or takes it away. Internal to platform/ui.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/table_view.h"

namespace platform::ui {

// `text` with ASCII capitals made small (names compared regardless of case).
std::string lower_ascii(std::string_view text);

struct FolderEntry {
  std::string name;
  // A folder, or a link to one: the browser enters it.
  bool is_folder = false;
  // Whether the panel would take it as chosen (type, file or folder); the others are dimmed.
  bool choosable = false;
};

// The entries of `folder` without the hidden ones (names starting with "."), folders first,
// each group by name regardless of ASCII case; `choosable` asked of each. An unreadable folder
// gives none and its reason in `error`.
std::vector<FolderEntry> list_folder(
    const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::path& item)>& choosable, std::string* error);

class FolderListView : public TableView, private TableDataSource {
 public:
  using RowHandler = std::function<void(int row)>;
  explicit FolderListView(Rect frame);

  void set_entries(std::vector<FolderEntry> entries);
  const std::vector<FolderEntry>& entries() const { return entries_; }
  // Told the row clicked once the rows chosen changed.
  void set_selection_handler(RowHandler handler) { on_select_ = std::move(handler); }
  void set_open_handler(RowHandler handler) { on_open_ = std::move(handler); }
  void set_allows_multiple(bool multiple);
  // The rows chosen, top down.
  std::vector<int> chosen_rows() const { return {chosen_.begin(), chosen_.end()}; }

  bool mouse_down(const MouseEvent& event) override;

 protected:
  // Adds "chosen", the names of the rows chosen, while there are several.
  void describe_into(plist::Dictionary& shows) const override;
  // Every chosen row is drawn as selected.
  bool is_row_highlighted(int row) const override;

 private:
  int number_of_rows(const TableView& table) override;
  std::optional<std::string> object_value(const TableView& table, std::string_view column,
                                          int row) override;
  std::optional<gfx::Colour> text_colour(const TableView& table, std::string_view column,
                                         int row) override;

  // Where several rows are chosen from: the row chosen alone last; -1 for none.
  void choose(int row, std::uint64_t modifier_flags);

  std::vector<FolderEntry> entries_;
  bool multiple_ = false;
  std::set<int> chosen_;
  int anchor_ = -1;
  RowHandler on_select_;
  RowHandler on_open_;
};

}  // namespace platform::ui
