// The colour schemes: the built-in ones that ship with the preferences program (read only,
// listed first, in grey) and the user's own, which can be added, renamed, recoloured and
// removed. The list lives in memory until the pane saves; only the user's rows are written.
// It is also the data source of the scheme table in the pane's scheme panel.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/plist.h"
#include "platform/ui/table_view.h"

namespace palettepane {

// A scheme: "Name", "ForegroundR/G/B", "BackgroundR/G/B" and, for a built-in one, "Internal".
using Scheme = platform::plist::Dictionary;

inline constexpr const char* kNameKey = "Name";
inline constexpr const char* kInternalKey = "Internal";
inline constexpr const char* kNameColumn = "NAME";

// What the list asks of the pane it serves.
class SchemePane {
 public:
  virtual ~SchemePane() = default;
  // A row of the table is being selected: the pane enables its colour wells and remove button
  // for a user row only, chooses the scheme in its menu, shows its colours in the wells and the
  // preview.
  virtual void scheme_row_selected(const Scheme& scheme, bool user_row) = 0;
  // A scheme was renamed.
  virtual void schemes_renamed() = 0;
  // A name another scheme has already was refused.
  virtual void duplicate_scheme_name(const std::string& name) = 0;
  // The editing of row `row`'s name ended with `typed`, which was refused: the name stays
  // in editing.
  virtual void rename_refused(int row, const std::string& typed) = 0;
};

// One entry of the pane's scheme menu: a scheme's name, or the separator (empty title).
struct SchemeMenuItem {
  std::string title;
  bool separator = false;
  bool operator==(const SchemeMenuItem&) const = default;
};

class PalLoader : public platform::ui::TableDataSource {
 public:
  // `builtin`: the shipped list; `user`: the user's, written by save (empty: none).
  PalLoader(std::filesystem::path builtin, std::filesystem::path user);

  void set_pane(SchemePane* pane) { pane_ = pane; }
  const std::filesystem::path& user_file() const { return user_; }

  // The built-in rows, then the user's (a missing or unreadable file gives none); the row count.
  int load();
  // Why the user's file, which exists, could not be read at the last load; nullopt when it was
  // read or is missing. Such a file is left as it is: save then writes nothing.
  const std::optional<std::string>& user_file_unreadable() const { return userUnreadable_; }
  // Writes the user rows, in list order, atomically; false (the old file kept) on failure or
  // when the user's file could not be read.
  bool save(std::string* why = nullptr) const;

  int count() const { return static_cast<int>(db_.size()); }
  const Scheme* getSchemeByRow(int row) const;
  const Scheme* getSchemeByTitle(std::string_view name) const;
  // -1 when no row has the name.
  int rowForTitle(std::string_view name) const;
  static bool is_builtin(const Scheme& scheme);
  static std::optional<std::string> name_of(const Scheme& scheme);

  std::optional<platform::gfx::Colour> schemeForegroundColorWithTitle(std::string_view name) const;
  std::optional<platform::gfx::Colour> schemeBackgroundColorWithTitle(std::string_view name) const;
  // Recolours the first user row with the name; false when there is none (built-in rows never
  // change).
  bool setSchemeForegroundColor(const platform::gfx::Colour& colour, std::string_view name);
  bool setSchemeBackgroundColor(const platform::gfx::Colour& colour, std::string_view name);
  // Appends a user row; a name in use is refused (the pane is told) and nothing is added.
  bool addScheme(const std::string& name, const platform::gfx::Colour& foreground,
                 const platform::gfx::Colour& background);
  // Removes a user row; false for a built-in row or one out of range.
  bool deleteSchemeWithRow(int row);

  // The built-in names, a separator, then the user's names.
  std::vector<SchemeMenuItem> menu() const;

  // A rename in progress: the name being edited.
  void beginEditTitle(const std::string& name) { currentTitle_ = name; }
  void endEditTitle() { currentTitle_.reset(); }
  // True when no rename is in progress (the scheme panel may close then).
  bool isEditing() const { return !currentTitle_.has_value(); }
  // "" when the name may end the editing, else why not: "empty" or "duplicate" (the pane has
  // been told).
  std::string check_new_name(const std::string& name);
  // Renames the row being edited; false when the name is refused or no rename is in progress.
  bool rename_edited(const std::string& name);

  // The table's selection moves to `row`: the pane shows it. False for a row without a name.
  bool shouldSelectRow(int row);

  int number_of_rows(const platform::ui::TableView& table) override;
  std::optional<std::string> object_value(const platform::ui::TableView& table,
                                          std::string_view column, int row) override;
  std::optional<platform::gfx::Colour> text_colour(const platform::ui::TableView& table,
                                                   std::string_view column, int row) override;
  bool should_edit(platform::ui::TableView& table, std::string_view column, int row) override;
  void set_object_value(platform::ui::TableView& table, std::string_view column, int row,
                        const std::string& text) override;
  void editing_cancelled(platform::ui::TableView& table, std::string_view column,
                         int row) override;

 private:
  Scheme* user_row_named(std::string_view name);
  std::optional<platform::gfx::Colour> colour_of(std::string_view name,
                                                 const std::string& prefix) const;

  std::filesystem::path builtin_;
  std::filesystem::path user_;
  std::vector<Scheme> db_;
  std::optional<std::string> userUnreadable_;
  std::optional<std::string> currentTitle_;
  SchemePane* pane_ = nullptr;
};

}  // namespace palettepane
