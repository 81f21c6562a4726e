// What the open panel's own browser lists: the entries of one folder, folders first, each
// saying whether the panel could take it; and the table that shows them, telling its owner of a
// row chosen (a click or the arrow keys) and a row opened (a double click). Internal to
// platform/ui.
#pragma once

#include <filesystem>
#include <functional>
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
  void set_selection_handler(RowHandler handler) { on_select_ = std::move(handler); }
  void set_open_handler(RowHandler handler) { on_open_ = std::move(handler); }

  bool mouse_down(const MouseEvent& event) override;

 private:
  int number_of_rows(const TableView& table) override;
  std::optional<std::string> object_value(const TableView& table, std::string_view column,
                                          int row) override;
  std::optional<gfx::Colour> text_colour(const TableView& table, std::string_view column,
                                         int row) override;

  std::vector<FolderEntry> entries_;
  RowHandler on_select_;
  RowHandler on_open_;
};

}  // namespace platform::ui
