/*
 * Holds the punctuation map's rows for the table and tracks whether a value edit is still open or
 * was refused. Loading starts from the built-in slots, overlays the file text through
 * overlay_punct_text and turns the slots into rows; saving writes the rows back through
 * punct_text. The table calls should_edit as a value cell opens, which records the flag and sets
 * it; set_object_value clears it only when the text is accepted, and editing_cancelled puts back
 * the recorded value. Every flag change goes through set_edit_flag, which tells the observer only
 * when the value really changes.
 */
#include "preferences/advancedpane/key_map_controller.h"

#include <cstdio>

#include "platform/files.h"

namespace advpane {

namespace {

void log_line(const std::string& line) { std::fprintf(stderr, "AdvancedPane: %s\n", line.c_str()); }

}  // namespace

KeyMapController::KeyMapController(ErrorShower show_error) : show_error_(std::move(show_error)) {
  // The rows are filled here, before the table can ask for them.
  loadPunctuationWithFile();
}

void KeyMapController::loadPunctuationWithFile(const std::optional<std::filesystem::path>& file) {
  KeyMapperItems slots = default_key_map();
  // With no usable HOME, user_punct_file gives an empty path, and the check below then skips
  // reading, which leaves the built-in map.
  const std::filesystem::path path = file ? *file : user_punct_file();
  // Cleared first, so a missing or unreadable file does not keep reporting lines from an earlier
  // load.
  skipped_.clear();
  std::error_code error;
  // The error_code form does not throw; an error here is treated like a missing file.
  if (!path.empty() && std::filesystem::exists(path, error)) {
    if (std::optional<std::string> text =
            platform::files::read_file(path, error, platform::files::kMaxSettingsBytes)) {
      skipped_ = overlay_punct_text(*text, slots);
      for (const RefusedLine& refused : skipped_) {
        log_line(path.string() + " line " + std::to_string(refused.line) +
                 " is skipped: " + refused.why + ".");
      }
    } else {
      log_line("Cannot read " + path.string() + ": " + error.message());
    }
  }
  // This runs on every path, so a reload always drops whatever keys_ held, saved or not.
  keys_ = rows_of(slots);
}

void KeyMapController::resetToDefault() {
  // editFlag is not touched here; only the rows and the skipped lines go back.
  keys_ = rows_of(default_key_map());
  skipped_.clear();
}

bool KeyMapController::savePunctuation() {
  const std::filesystem::path path = user_punct_file();
  std::error_code error;
  // keys_ is written as it stands; nothing here checks the values, so first_invalid_row must be
  // consulted beforehand.
  if (!write_punct_file(path, punct_text(keys_), error)) {
    log_line("Cannot write " + path.string() + ": " + error.message());
    show_error_("ERROR_SAVE_MAPKEY");
    return false;
  }
  return true;
}

// Only the first failing row is logged and returned, as an int to suit the table's row numbers.
int KeyMapController::first_invalid_row() const {
  for (std::size_t row = 0; row < keys_.size(); ++row) {
    const KeyRow& key = keys_[row];
    const ValueCheck check = check_value(key.key, key.value);
    if (check == ValueCheck::Fits) continue;
    log_line(check == ValueCheck::HoldsLineBreak
                 ? "Key " + key.key + " value holds a line break."
                 : "Key " + key.key + " value '" + key.value + "' length is invalid [" +
                       std::to_string(utf16_length(key.value)) + "].");
    return static_cast<int>(row);
  }
  return -1;
}

void KeyMapController::set_edit_flag(bool on) {
  // The early return means the observer hears only of real changes, never of a repeated value.
  if (editFlag_ == on) return;
  editFlag_ = on;
  if (observer_) observer_();
}

void KeyMapController::begin_value_edit() {
  // This is recorded before the flag is set; after a refused edit the flag is already true, so
  // true is what gets recorded.
  flagBeforeEdit_ = editFlag_;
  set_edit_flag(true);
}

int KeyMapController::number_of_rows(const platform::ui::TableView&) {
  return static_cast<int>(keys_.size());
}

std::optional<std::string> KeyMapController::object_value(const platform::ui::TableView&,
                                                          std::string_view column, int row) {
  if (row < 0 || row >= static_cast<int>(keys_.size())) return std::nullopt;
  if (column == kKeyColumn) return keys_[row].key;
  if (column == kValueColumn) return keys_[row].value;
  return std::nullopt;
}

bool KeyMapController::should_edit(platform::ui::TableView&, std::string_view column, int row) {
  if (column != kValueColumn || row < 0 || row >= static_cast<int>(keys_.size())) return false;
  // Only value cells of existing rows open; key cells never do.
  begin_value_edit();
  return true;
}

void KeyMapController::set_object_value(platform::ui::TableView&, std::string_view column, int row,
                                        const std::string& text) {
  if (column != kValueColumn || row < 0 || row >= static_cast<int>(keys_.size())) return;
  // For example, key '<' with text "《" is one UTF-16 unit, so the check gives NeedsTwo and the
  // ERROR_MAPKEY_LENGTH2 alert.
  const ValueCheck check = check_value(keys_[row].key, text);
  if (check != ValueCheck::Fits) {
    // The old value stays and so does editFlag, until an edit is accepted.
    show_error_(value_error_key(check));
    return;
  }
  keys_[row].value = text;
  set_edit_flag(false);
}

void KeyMapController::editing_cancelled(platform::ui::TableView&, std::string_view column, int) {
  if (column != kValueColumn) return;
  // For example, when a refused edit leaves the flag true and the next edit is then dropped with
  // Escape, the recorded true comes back, so Save and Cancel stay disabled.
  set_edit_flag(flagBeforeEdit_);
}

}  // namespace advpane
