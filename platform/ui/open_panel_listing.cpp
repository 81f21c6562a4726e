/*
 * Lists a folder for the open panel's browser and shows it in a one-column table. list_folder
 * reads the folder once into sorted FolderEntry values, each marked by the caller's choosable
 * test. FolderListView holds those entries and serves as its own table data source. It also keeps
 * a set of chosen rows beside the table's single selection, so that several rows can be
 * highlighted. Replacing the entries resets that set and the anchor that Shift ranges start from.
 */
#include "platform/ui/open_panel_listing.h"

#include <algorithm>
#include <system_error>

#include "platform/ui/control_drawing.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace fs = std::filesystem;
std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  // Only A to Z change; every other byte, including UTF-8, is kept as it is.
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
  // increment(failed) ends the loop on an error part-way through, and the entries read so far are
  // then dropped along with the rest.
  for (; !failed && it != fs::directory_iterator(); it.increment(failed)) {
    const std::string name = it->path().filename().string();
    // Names starting with a dot are hidden; the empty-name test guards the call to front().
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
  // Folders come before files, then names in case-insensitive order; equal lowered names fall back
  // to byte order, so "Readme" comes before "readme" and the order is the same every time.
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
  // Row numbers refer to the old entries, so the chosen set, the anchor and the table's selection
  // are all cleared before reloading.
  chosen_.clear();
  anchor_ = -1;
  select_row(-1);
  scroll_row_to_visible(0);
  reload_data();
}

void FolderListView::set_allows_multiple(bool multiple) {
  multiple_ = multiple;
  // Going to single selection keeps, out of several chosen rows, only the table's selected row, if
  // there is one.
  if (!multiple_ && chosen_.size() > 1) {
    chosen_.clear();
    if (selected_row() >= 0) chosen_.insert(selected_row());
    set_needs_display();
  }
}

void FolderListView::choose(int row, std::uint64_t modifier_flags) {
  // Shift extends only from an existing anchor, and the range replaces the set while the anchor
  // stays put: with anchor 2, a Shift-click on 5 gives {2,3,4,5}, and a Shift-click on 0 then
  // gives {0,1,2}.
  const bool extending = multiple_ && (modifier_flags & kShiftKeyMask) != 0 && anchor_ >= 0;
  const bool toggling =
      multiple_ && (modifier_flags & (kControlKeyMask | kCommandKeyMask)) != 0;
  if (extending) {
    chosen_.clear();
    for (int r = std::min(anchor_, row); r <= std::max(anchor_, row); ++r) chosen_.insert(r);
    return;
  }
  anchor_ = row;
  if (!toggling) {
    chosen_ = {row};
    return;
  }
  // A toggle adds a row that was not chosen; a chosen row is removed, and the table's selection
  // moves to the highest row still chosen.
  if (chosen_.erase(row) == 0) {
    chosen_.insert(row);
    return;
  }
  // The row taken away stays selected no more: the table selects another chosen one, or none.
  select_row(chosen_.empty() ? -1 : *chosen_.rbegin());
}

bool FolderListView::mouse_down(const MouseEvent& event) {
  // The set as it was before the click shows whether the choice changed; the redraw and the
  // selection handler happen only then.
  const std::set<int> before = chosen_;
  TableView::mouse_down(event);
  const int row = selected_row();
  if (row < 0 || row >= static_cast<int>(entries_.size())) return true;
  choose(row, event.modifier_flags);
  if (chosen_ != before) set_needs_display();
  // Last: opening may end the panel.
  if (chosen_ != before && on_select_) on_select_(row);
  if (event.click_count >= 2 && on_open_) on_open_(row);
  return true;
}

bool FolderListView::is_row_highlighted(int row) const {
  // A row is lit when it is chosen here or selected by the table itself.
  return chosen_.count(row) != 0 || TableView::is_row_highlighted(row);
}

void FolderListView::describe_into(plist::Dictionary& shows) const {
  TableView::describe_into(shows);
  // The table's own description covers a single selected row; "chosen" is added only for two or
  // more rows.
  if (chosen_.size() < 2) return;
  plist::Array names;
  for (const int row : chosen_) names.push_back(entries_[static_cast<std::size_t>(row)].name);
  shows.set("chosen", std::move(names));
}

int FolderListView::number_of_rows(const TableView&) { return static_cast<int>(entries_.size()); }

std::optional<std::string> FolderListView::object_value(const TableView&, std::string_view,
                                                        int row) {
  // Rows out of range give no value; a folder named "docs" shows as "docs/".
  if (row < 0 || row >= static_cast<int>(entries_.size())) return std::nullopt;
  const FolderEntry& entry = entries_[static_cast<std::size_t>(row)];
  // A folder says so the way a path does.
  return entry.is_folder ? entry.name + "/" : entry.name;
}

std::optional<gfx::Colour> FolderListView::text_colour(const TableView&, std::string_view,
                                                       int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return std::nullopt;
  const FolderEntry& entry = entries_[static_cast<std::size_t>(row)];
  // Folders are never dimmed, because they can be entered even when the panel would not choose
  // them; only a file the panel would refuse is greyed.
  if (entry.is_folder || entry.choosable) return std::nullopt;
  return look::kDisabledText;
}

}  // namespace platform::ui
