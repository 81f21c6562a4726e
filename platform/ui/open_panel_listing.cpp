#include "platform/ui/open_panel_listing.h"

#include <algorithm>
#include <system_error>

#include "platform/ui/control_drawing.h"

namespace platform::ui {
namespace fs = std::filesystem;
std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::vector<FolderEntry> list_folder(const fs::path& folder,
                                     const std::function<bool(const fs::path&)>& choosable,
                                     std::string* error) {
  std::vector<FolderEntry> entries;
  std::error_code failed;
  fs::directory_iterator it(folder, failed);
  for (; !failed && it != fs::directory_iterator(); it.increment(failed)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code ignored;
    // Through a link: a link to a folder is entered like the folder.
    const bool is_folder = fs::is_directory(it->path(), ignored);
    entries.push_back({name, is_folder, choosable(it->path())});
  }
  if (failed) {
    if (error != nullptr) *error = "cannot list " + folder.string() + ": " + failed.message();
    return {};
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    if (a.is_folder != b.is_folder) return a.is_folder;
    const std::string left = lower_ascii(a.name), right = lower_ascii(b.name);
    return left != right ? left < right : a.name < b.name;
  });
  return entries;
}

FolderListView::FolderListView(Rect frame) : TableView(frame) {
  add_column(TableColumn{"name", "", frame.width});
  set_data_source(this);
}

void FolderListView::set_entries(std::vector<FolderEntry> entries) {
  entries_ = std::move(entries);
  select_row(-1);
  scroll_row_to_visible(0);
  reload_data();
}

bool FolderListView::mouse_down(const MouseEvent& event) {
  const int before = selected_row();
  TableView::mouse_down(event);
  const int row = selected_row();
  if (row < 0 || row >= static_cast<int>(entries_.size())) return true;
  // Last: opening may end the panel.
  if (row != before && on_select_) on_select_(row);
  if (event.click_count >= 2 && on_open_) on_open_(row);
  return true;
}

int FolderListView::number_of_rows(const TableView&) { return static_cast<int>(entries_.size()); }

std::optional<std::string> FolderListView::object_value(const TableView&, std::string_view,
                                                        int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return std::nullopt;
  const FolderEntry& entry = entries_[static_cast<std::size_t>(row)];
  // A folder says so the way a path does.
  return entry.is_folder ? entry.name + "/" : entry.name;
}

std::optional<gfx::Colour> FolderListView::text_colour(const TableView&, std::string_view,
                                                       int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return std::nullopt;
  const FolderEntry& entry = entries_[static_cast<std::size_t>(row)];
  if (entry.is_folder || entry.choosable) return std::nullopt;
  return look::kDisabledText;
}

}  // namespace platform::ui
