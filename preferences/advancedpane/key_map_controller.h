// The punctuation map editor's rows and table data source: the built-in map overlaid with the
// user's punct.def, edited value by value, each edit checked as it ends.
//
// editFlag is set when a value cell begins editing and cleared when an edit is accepted or the
// map is opened again; while set, the sheet neither saves nor closes. A refused edit keeps it
// set, so the sheet stays put until some edit is accepted. An edit ended without its text
// (Escape) leaves editFlag as it was before that edit began: the cell keeps a value that was
// already accepted, but a refusal before it still holds the sheet.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/table_view.h"
#include "preferences/advancedpane/punct_map.h"

namespace advpane {

inline constexpr const char* kKeyColumn = "Key";
inline constexpr const char* kValueColumn = "Value";

class KeyMapController : public platform::ui::TableDataSource {
 public:
  // Shows an error alert whose message is the text of `message_key`.
  using ErrorShower = std::function<void(const std::string& message_key)>;

  // Loads the user's punct.def (the built-in map when there is none).
  explicit KeyMapController(ErrorShower show_error);

  // Rebuilds the rows from the built-in map overlaid with `file`; none: the user's punct.def.
  // A missing or unreadable file leaves the built-in map; refused lines are logged.
  void loadPunctuationWithFile(const std::optional<std::filesystem::path>& file = std::nullopt);
  // The rows of the built-in map alone; nothing is written.
  void resetToDefault();
  // Writes the rows to the user's punct.def; false, after the ERROR_SAVE_MAPKEY alert, when it
  // cannot be written (the old file stays).
  bool savePunctuation();

  const std::vector<KeyRow>& keys() const { return keys_; }
  // The lines of the file last loaded that were skipped, and why; saving writes none of them.
  const std::vector<RefusedLine>& skipped_lines() const { return skipped_; }
  void setKeys(std::vector<KeyRow> keys) { keys_ = std::move(keys); }
  // The first row whose value breaks the rules; -1 when all fit.
  int first_invalid_row() const;

  bool editFlag() const { return editFlag_; }
  void clearEditFlag() { set_edit_flag(false); }
  // A value cell begins editing by the program's hand (not a double click).
  void begin_value_edit();
  // Told whenever editFlag changes.
  void set_edit_flag_observer(std::function<void()> observer) { observer_ = std::move(observer); }

  int number_of_rows(const platform::ui::TableView& table) override;
  std::optional<std::string> object_value(const platform::ui::TableView& table,
                                          std::string_view column, int row) override;
  bool should_edit(platform::ui::TableView& table, std::string_view column, int row) override;
  // The end of an edit: the text checked, then stored or refused with an alert.
  void set_object_value(platform::ui::TableView& table, std::string_view column, int row,
                        const std::string& text) override;
  void editing_cancelled(platform::ui::TableView& table, std::string_view column, int row) override;

 private:
  void set_edit_flag(bool on);

  ErrorShower show_error_;
  std::vector<KeyRow> keys_;
  std::vector<RefusedLine> skipped_;
  bool editFlag_ = false;
  // editFlag as it was when the edit under way began.
  bool flagBeforeEdit_ = false;
  std::function<void()> observer_;
};

}  // namespace advpane
