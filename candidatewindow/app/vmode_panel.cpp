/*
 * Shows the V-mode rows in a floating panel and answers the server's step, choose and show
 * messages by moving a two-column table's selection or sending a row back. The user and shipped
 * tables are merged into sorted row dictionaries held in rows_, which the table reads through this
 * class as its data source. Rows are read at the first show unless loadVMode ran before, and later
 * shows reload them only when the user's vmode.txt changes its modification time. Each load
 * releases and reinitialises the engine tables, rebuilds rows_, refits the window and key column
 * to the texts and selects the first row.
 */
#include "candidatewindow/app/vmode_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>

#include "CoreSource/base/datafolder.h"
#include "CoreSource/tables/vmode.h"
#include "candidatewindow/app/vmode_script.h"
#include "candidatewindow/protocol/ComData.h"
#include "candidatewindow/protocol/message_ids.h"
#include "candidatewindow/protocol/send_to_im.h"
#include "candidatewindow/skin/screen_placement.h"
#include "platform/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/localized_strings.h"
#include "platform/ui/screens.h"

namespace kepcandidatewindow {

namespace {

namespace fs = std::filesystem;
using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

// The panel sits this far below the spot the placement rule gives, clear of the caret line.
constexpr double kPanelDrop = 5;
// At the least: wide enough for the longest shipped key. The description takes the rest.
constexpr double kKeyColumnWidth = 60;
// A widened panel keeps this far from the main screen's edges.
constexpr double kScreenMargin = 6;


// Copies one engine entry into a row dictionary under the three row keys; the items become an
// array of strings in the entry's order.
Dictionary row_of(const ime_vmode_entry_t& entry) {
  Array items;
  items.reserve(entry.items.size());
  for (const std::string& item : entry.items) items.emplace_back(item);
  Dictionary row;
  row.set(kVModeRowKey, entry.key);
  row.set(kVModeRowDescription, entry.description);
  row.set(kVModeRowItems, std::move(items));
  return row;
}

// Yields an empty string when the row is not a dictionary, lacks the key or holds a non-string
// there, so sorting and prefix matching treat such a row as having an empty key.
std::string text_of(const Value& row, const char* key) {
  const Dictionary* fields = row.as_dictionary();
  const Value* value = fields ? fields->find(key) : nullptr;
  const std::string* text = value ? value->as_string() : nullptr;
  return text ? *text : std::string();
}

// Only A to Z are lowered; every other byte, UTF-8 included, compares by value. So "apple" sorts
// before "Zed", where plain byte order would put "Zed" first.
bool less_ignoring_case(const std::string& left, const std::string& right) {
  return std::lexicographical_compare(
      left.begin(), left.end(), right.begin(), right.end(), [](unsigned char a, unsigned char b) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        return lower(a) < lower(b);
      });
}

// VALUE without its leading trigger character; a broken lead byte counts as one character.
std::string_view typed_key(std::string_view value) {
  // An empty value has no trigger character to drop and comes back empty, which showFor reads as
  // nothing typed.
  if (value.empty()) return value;
  std::size_t first = platform::text::utf8_sequence_length(static_cast<unsigned char>(value[0]));
  // A length of zero, or one that runs past the end, drops a single byte: for "vab" the result is
  // "ab", and for a lone broken lead byte it is empty.
  if (first == 0 || first > value.size()) first = 1;
  return value.substr(first);
}

// The text's bytes as plist data, so keys and items leave in the message as raw bytes, not as
// strings.
platform::plist::Data bytes_of(const std::string& text) {
  return platform::plist::Data(text.begin(), text.end());
}

}  // namespace

// User entries go in first and shadow only system entries with exactly the same key. The stable
// sort then keeps a user "Ab" ahead of a system "ab", which compare equal here, and it keeps
// duplicate user keys.
Array mergeVModeRows() {
  Array rows;
  std::unordered_set<std::string> userKeys;
  for (const ime_vmode_entry_t& entry : QAVModeUserEntries()) {
    userKeys.insert(entry.key);
    rows.emplace_back(row_of(entry));
  }
  for (const ime_vmode_entry_t& entry : QAVModeSystemEntries()) {
    if (!userKeys.contains(entry.key)) rows.emplace_back(row_of(entry));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Value& left, const Value& right) {
    return less_ignoring_case(text_of(left, kVModeRowKey), text_of(right, kVModeRowKey));
  });
  return rows;
}

// minimumWidth_ is the window's width at construction, the narrowest fitToRows will make it. The
// table starts with the default key width and no rows, and rows_ is registered as the script row
// target.
VModePanel::VModePanel(platform::ui::Window& window, BundleLocator locator, Logger log)
    : window_(window),
      minimumWidth_(window.frame().width),
      locator_(std::move(locator)),
      log_(std::move(log)) {
  buildTable(kKeyColumnWidth);
  setScriptRowTarget(&rows_);
}

void VModePanel::buildTable(double keyWidth) {
  // The old table is detached only while the window still holds it; set_content_view then hands
  // the new table to the window, and table_ is a non-owning pointer fetched back from it.
  if (table_ != nullptr && window_.content_view() == table_) table_->set_data_source(nullptr);
  keyColumnWidth_ = keyWidth;
  window_.set_content_view(std::make_unique<platform::ui::TableView>(platform::ui::Rect{}));
  // The cast holds because the view just installed is a TableView.
  table_ = static_cast<platform::ui::TableView*>(window_.content_view());
  const double width = window_.frame().width;
  table_->add_column({kVModeKeyColumn,
                      platform::ui::localized_string(kCandidateWindowBundleIdentifier, "VMODE_KEY", "Key"),
                      keyWidth});
  table_->add_column({kVModeDescriptionColumn,
                      platform::ui::localized_string(kCandidateWindowBundleIdentifier,
                                                     "VMODE_DESCRIPTION", "Description"),
                      // The last column takes the rest; declared no wider than what a scroll
                      // bar beside the rows leaves, the key column is never narrowed.
                      std::max(0.0, width - keyWidth - platform::ui::kScrollBarWidth)});
  table_->set_data_source(this);
}

void VModePanel::fitToRows() {
  // The key column never shrinks below its 60-point default. The description needs no floor
  // because the clamp below keeps the panel at least its minimum width.
  double keyWidth = kKeyColumnWidth;
  double descriptionWidth = 0;
  for (const Value& row : rows_) {
    using platform::ui::TableView;
    keyWidth = std::max(keyWidth, TableView::cell_fitting_width(text_of(row, kVModeRowKey)));
    descriptionWidth = std::max(
        descriptionWidth, TableView::cell_fitting_width(text_of(row, kVModeRowDescription)));
  }
  // Whether the rows take a scroll bar beside the columns.
  table_->reload_data();
  // scroll_bar_width is read after the reload so it reflects the rows just loaded.
  const double columns = keyWidth + descriptionWidth + table_->scroll_bar_width();
  const double room = platform::ui::main_screen().visible_frame.width - 2 * kScreenMargin;
  platform::ui::Rect frame = window_.frame();
  // The upper bound is at least minimumWidth_, which keeps clamp's low-not-above-high rule on a
  // narrow screen. Example: columns 900, screen 1440 gives room 1428, minimum 300, so the width is
  // 900.
  frame.width = std::clamp(columns, minimumWidth_, std::max(minimumWidth_, room));
  window_.set_frame(frame);
  // The table is rebuilt only when the key width changed, since a rebuild replaces the content
  // view. The rebuilt description column is sized from the frame just set.
  if (keyWidth != keyColumnWidth_) buildTable(keyWidth);
}

VModePanel::~VModePanel() {
  // The window may hold a later panel's table by now; this one's is then gone already.
  if (window_.content_view() == table_) table_->set_data_source(nullptr);
  // The engine tables are released only if this panel loaded them.
  if (scriptRowTarget() == &rows_) setScriptRowTarget(nullptr);
  if (loaded_) QAVModeRelease();
}

std::optional<platform::Bundle> VModePanel::findInputMethodBundle() {
  return platform::Bundle::find(kInputMethodBundleIdentifier);
}

void VModePanel::logToStandardError(std::string_view line) {
  std::fprintf(stderr, "IMKKEPCandidateWindow: %.*s\n", static_cast<int>(line.size()), line.data());
}

void VModePanel::loadVMode() {
  // Set before anything can fail, so a missing bundle still counts as loaded and later shows
  // reload only when the user file's time changes.
  loaded_ = true;
  // The time is taken before the tables are read, so a change made while they load is seen at the
  // next show.
  userTableTime_ = userTableTime();
  rows_.clear();
  // Released first: the engine reads the shipped table once per process and the user's only
  // when its time in whole seconds moved, and a change within one second must still show.
  QAVModeRelease();
  // An empty locator, or one that finds no bundle, leaves rows_ empty.
  if (std::optional<platform::Bundle> bundle = locator_ ? locator_() : std::nullopt) {
    QAVModeInit(&*bundle);
    rows_ = mergeVModeRows();
  }
  fitToRows();
  // Reloaded even when empty: the table must not go on asking for rows that are gone.
  table_->reload_data();
  if (rows_.empty()) {
    // Minus one clears the selection, so nothing is left selected when there are no rows.
    table_->select_row(-1);
  } else {
    select(0);
  }
}

// nullopt when there is no support folder or the file cannot be stat'ed, for instance after it was
// deleted.
std::optional<fs::file_time_type> VModePanel::userTableTime() const {
  const std::string& folder = QAGetAppSupportPathString();
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  fs::file_time_type time = fs::last_write_time(fs::path(folder) / "vmode.txt", error);
  if (error) return std::nullopt;
  return time;
}

void VModePanel::reloadWhenModified() {
  if (!loaded_) {
    loadVMode();
    return;
  }
  std::optional<fs::file_time_type> time = userTableTime();
  // A missing user file never triggers a reload, so deleting it keeps the current rows until
  // loadVMode runs again.
  if (!time || time == userTableTime_) return;
  log_("vmode information has been modified.");
  loadVMode();
}

void VModePanel::showFor(const kepcandidate::VModeShowMessage& message, bool skinStyle) {
  reloadWhenModified();
  // A value missing or holding only the trigger character leaves the selection where it was.
  const std::string_view typed = message.value ? typed_key(*message.value) : std::string_view();
  if (!typed.empty()) {
    // The rows are in case-insensitive order, but the prefix test is case-sensitive. Typed "ab"
    // passes over "Ab" and selects "abc".
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      const std::string key = text_of(rows_[row], kVModeRowKey);
      if (!key.starts_with(typed)) continue;
      select(row);
      // An exact match is sent at once, while the panel is still being shown.
      if (key.size() == typed.size()) sendMatched(row);
      break;
    }
  }
  // Without a caret the panel keeps its last frame.
  if (message.caret) place(*message.caret, message.fh, skinStyle);
}

void VModePanel::selectPrevious() {
  const std::optional<std::size_t> selected = selectedRow();
  // With no selection, or with the first row selected, nothing moves.
  if (selected && *selected > 0) select(*selected - 1);
}

void VModePanel::selectNext() {
  // From no selection the first row is selected; at the last row the selection stays.
  if (rows_.empty()) return;
  const std::optional<std::size_t> selected = selectedRow();
  if (!selected) {
    select(0);
  } else if (*selected + 1 < rows_.size()) {
    select(*selected + 1);
  }
}

void VModePanel::chooseSelected() {
  const std::optional<std::size_t> selected = selectedRow();
  // The bound check guards against a table selection past the rows, since sendMatched indexes
  // rows_ directly.
  if (selected && *selected < rows_.size()) sendMatched(*selected);
}

std::optional<std::size_t> VModePanel::selectedRow() const {
  // The table reports no selection as a negative row.
  const int row = table_->selected_row();
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

void VModePanel::select(std::size_t row) {
  table_->select_row(static_cast<int>(row));
  table_->scroll_row_to_visible(static_cast<int>(row));
}

int VModePanel::number_of_rows(const platform::ui::TableView&) {
  // The count is capped at the largest int, the table's row type.
  return static_cast<int>(std::min<std::size_t>(rows_.size(), std::numeric_limits<int>::max()));
}

std::optional<std::string> VModePanel::object_value(const platform::ui::TableView&,
                                                    std::string_view column, int row) {
  // Rows outside rows_ and unknown columns give no value.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::nullopt;
  if (column == kVModeKeyColumn) return text_of(rows_[row], kVModeRowKey);
  if (column == kVModeDescriptionColumn) return text_of(rows_[row], kVModeRowDescription);
  return std::nullopt;
}

bool VModePanel::should_edit(platform::ui::TableView&, std::string_view, int row) {
  // The list is never edited: the edit gesture chooses the row instead.
  if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) sendMatched(row);
  // Returning false keeps the table from entering edit mode.
  return false;
}

// Every item that is a string is sent as byte data and others are skipped. The key goes as byte
// data too, and the whole message is sent to the input method.
void VModePanel::sendMatched(std::size_t row) const {
  Array values;
  if (const Dictionary* fields = rows_[row].as_dictionary()) {
    const Value* items = fields->find(kVModeRowItems);
    if (const Array* list = items ? items->as_array() : nullptr) {
      for (const Value& item : *list) {
        if (const std::string* text = item.as_string()) values.emplace_back(bytes_of(*text));
      }
    }
  }
  kepcandidate::ComData data;
  data.setObject(bytes_of(text_of(rows_[row], kVModeRowKey)), "KEY");
  data.setObject(std::move(values), "VALUE");
  kepcandidate::SendMessageToIM(kepcandidate::kKEPSVModeMatched, data.data());
}

void VModePanel::place(const kepcandidate::VModeShowMessage::Caret& caret, std::int32_t fh,
                       bool skinStyle) {
  // The panel is placed with its current size; only its origin moves with the caret, the font
  // height and the skin style.
  const platform::ui::Rect frame = window_.frame();
  kepskin::Placement placed = kepskin::viewBoundsForSize(
      frame.width, frame.height,
      platform::ui::Point{static_cast<double>(caret.x), static_cast<double>(caret.y)},
      static_cast<double>(fh), skinStyle, platform::ui::screens());
  // Lowering y moves the box by the drop named above, on top of the placement rule's spot.
  placed.box.y -= kPanelDrop;
  window_.set_frame(placed.box);
}

}  // namespace kepcandidatewindow
