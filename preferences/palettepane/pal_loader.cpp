/*
 * Keeps the colour scheme list in memory as one vector of plist dictionaries. load reads the
 * shipped file, marks its rows built-in and appends the user's file; save writes back only the
 * unmarked rows, and refuses to write when the user's file could not be read at load. Lookups go
 * by row or by name, and the first row with a name wins. A rename takes several calls: should_edit
 * records the name being edited, set_object_value checks and applies the new one, and
 * editing_cancelled clears it. When a pane is set, it is told of duplicate names, renames, refused
 * edits and selections.
 */
#include "preferences/palettepane/pal_loader.h"

#include <algorithm>

#include "platform/files.h"
#include "preferences/palettepane/scheme_colour.h"

namespace palettepane {

namespace fs = std::filesystem;
using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// The name cells of built-in rows are drawn in this grey; text_colour gives user rows no colour
// (nullopt).
constexpr platform::gfx::Colour kBuiltinText{0.5, 0.5, 0.5, 1};

// The scheme dictionaries of a list file in file order; none when the file is missing. Why a
// file that exists could not be read goes to `unreadable`: a list holding anything but
// dictionaries counts as unreadable too, as saving the rows read would lose the rest.
std::vector<Scheme> read_schemes(const fs::path& file, std::optional<std::string>& unreadable) {
  std::vector<Scheme> rows;
  // Cleared first, so a load that succeeds drops a reason left by an earlier load.
  unreadable.reset();
  // An empty path, as for a user file with no home folder, yields no rows and no error.
  if (file.empty()) return rows;
  std::error_code error;
  const std::optional<Value> root = platform::plist::read_file(file, error);
  if (!root) {
    // A missing file is an ordinary empty list; any other read error is recorded.
    if (error != std::errc::no_such_file_or_directory) unreadable = error.message();
    return rows;
  }
  const Array* list = root->as_array();
  const auto is_scheme = [](const Value& entry) { return entry.as_dictionary() != nullptr; };
  // Every entry is checked before any is kept, so one stray entry yields no rows at all rather
  // than a partial list that save would later write over the file.
  if (list == nullptr || !std::all_of(list->begin(), list->end(), is_scheme)) {
    unreadable = "not a list of colour schemes";
    return rows;
  }
  for (const Value& entry : *list) rows.push_back(*entry.as_dictionary());
  return rows;
}

}  // namespace

PalLoader::PalLoader(fs::path builtin, fs::path user)
    : builtin_(std::move(builtin)), user_(std::move(user)) {}

int PalLoader::load() {
  // The shipped file is never written: a damaged one only gives no rows.
  std::optional<std::string> builtin_unreadable;
  // The reason for the built-in file is dropped, because save never writes that file.
  std::vector<Scheme> rows = read_schemes(builtin_, builtin_unreadable);
  // The shipped file marks its rows itself; one that does not is still the shipped list.
  for (Scheme& row : rows) {
    // is_builtin only tests whether the key is present, so a shipped row that already carries the
    // key keeps its own value.
    if (!row.contains(kInternalKey)) row.set(kInternalKey, Value(true));
  }
  // Each load replaces db_ as a whole, so unsaved changes are dropped; user rows come after every
  // built-in row, which is the order the table shows.
  for (Scheme& row : read_schemes(user_, userUnreadable_)) rows.push_back(std::move(row));
  db_ = std::move(rows);
  return count();
}

bool PalLoader::save(std::string* why) const {
  // `why` is optional, and each failure path fills it only when it is given.
  if (user_.empty()) {
    if (why != nullptr) *why = "no home folder to write the user's schemes in";
    return false;
  }
  // Written over, the file's schemes would be lost for good.
  if (userUnreadable_) {
    if (why != nullptr) *why = user_.string() + " could not be read (" + *userUnreadable_ + ")";
    return false;
  }
  Array rows;
  // Built-in rows are filtered out here, so the user rows are written in their db_ order.
  for (const Scheme& row : db_) {
    if (!is_builtin(row)) rows.emplace_back(row);
  }
  std::error_code error;
  // The parent folder is created owner-only first; both calls share `error`, so `why` gets the
  // message of whichever step failed.
  if (!platform::files::make_directories(user_.parent_path(), 0700, error) ||
      !platform::plist::save_atomic(user_, Value(std::move(rows)), error)) {
    if (why != nullptr) *why = error.message();
    return false;
  }
  return true;
}

const Scheme* PalLoader::getSchemeByRow(int row) const {
  // Every row lookup passes this bounds check, so rowForTitle's -1 becomes nullptr in
  // getSchemeByTitle.
  if (row < 0 || row >= count()) return nullptr;
  return &db_[row];
}

std::optional<std::string> PalLoader::name_of(const Scheme& scheme) {
  const Value* name = scheme.find(kNameKey);
  // A Name that is missing or is not a string gives nullopt; such rows match no name in
  // rowForTitle and can be neither selected nor edited.
  const std::string* text = name != nullptr ? name->as_string() : nullptr;
  if (text == nullptr) return std::nullopt;
  return *text;
}

bool PalLoader::is_builtin(const Scheme& scheme) { return scheme.contains(kInternalKey); }

int PalLoader::rowForTitle(std::string_view name) const {
  for (int row = 0; row < count(); ++row) {
    // A linear scan in which the first match wins, so with a duplicated name the earlier row (a
    // built-in one, if any) is the one found.
    if (name_of(db_[row]) == name) return row;
  }
  return -1;
}

const Scheme* PalLoader::getSchemeByTitle(std::string_view name) const {
  return getSchemeByRow(rowForTitle(name));
}

// Shared by both colour getters; a name that no row has gives nullopt.
std::optional<platform::gfx::Colour> PalLoader::colour_of(std::string_view name,
                                                          const std::string& prefix) const {
  const Scheme* scheme = getSchemeByTitle(name);
  if (scheme == nullptr) return std::nullopt;
  return row_colour(*scheme, prefix);
}

std::optional<platform::gfx::Colour> PalLoader::schemeForegroundColorWithTitle(
    std::string_view name) const {
  return colour_of(name, kForeground);
}

std::optional<platform::gfx::Colour> PalLoader::schemeBackgroundColorWithTitle(
    std::string_view name) const {
  return colour_of(name, kBackground);
}

Scheme* PalLoader::user_row_named(std::string_view name) {
  const int row = rowForTitle(name);
  // Built-in rows are excluded, so the colour setters return false for a built-in name even though
  // that row exists.
  if (row < 0 || is_builtin(db_[row])) return nullptr;
  return &db_[row];
}

bool PalLoader::setSchemeForegroundColor(const platform::gfx::Colour& colour,
                                         std::string_view name) {
  Scheme* scheme = user_row_named(name);
  if (scheme == nullptr) return false;
  set_row_colour(*scheme, kForeground, colour);
  return true;
}

bool PalLoader::setSchemeBackgroundColor(const platform::gfx::Colour& colour,
                                         std::string_view name) {
  Scheme* scheme = user_row_named(name);
  if (scheme == nullptr) return false;
  set_row_colour(*scheme, kBackground, colour);
  return true;
}

bool PalLoader::addScheme(const std::string& name, const platform::gfx::Colour& foreground,
                          const platform::gfx::Colour& background) {
  // Names are checked against built-in and user rows alike; the pane hears of a duplicate before
  // false is returned.
  if (rowForTitle(name) >= 0) {
    if (pane_ != nullptr) pane_->duplicate_scheme_name(name);
    return false;
  }
  Scheme scheme;
  scheme.set(kNameKey, Value(name));
  set_row_colour(scheme, kForeground, foreground);
  set_row_colour(scheme, kBackground, background);
  // The new scheme is appended after all existing rows and stays only in memory until save.
  db_.push_back(std::move(scheme));
  return true;
}

bool PalLoader::deleteSchemeWithRow(int row) {
  // Erasing shifts the later rows up, so any row number held from before the delete now points one
  // row further on.
  if (row < 0 || row >= count() || is_builtin(db_[row])) return false;
  db_.erase(db_.begin() + row);
  return true;
}

std::vector<SchemeMenuItem> PalLoader::menu() const {
  std::vector<SchemeMenuItem> items;
  for (const Scheme& row : db_) {
    // Example: built-ins A and B with user row C give A, B, separator, C. The separator is added
    // even when there are no user rows.
    if (is_builtin(row)) items.push_back({name_of(row).value_or(""), false});
  }
  items.push_back({"", true});
  for (const Scheme& row : db_) {
    if (!is_builtin(row)) items.push_back({name_of(row).value_or(""), false});
  }
  return items;
}

std::string PalLoader::check_new_name(const std::string& name) {
  if (name.empty()) return "empty";
  // Keeping the edited row's own name is allowed; otherwise any row with that name, built-in or
  // user, makes it a duplicate. Example: while editing "Mine", typing "Mine" gives "", and typing
  // a built-in row's name gives "duplicate".
  if (currentTitle_ && name == *currentTitle_) return "";
  if (rowForTitle(name) < 0) return "";
  if (pane_ != nullptr) pane_->duplicate_scheme_name(name);
  return "duplicate";
}

bool PalLoader::rename_edited(const std::string& name) {
  // With no recorded edit nothing is renamed, and set_object_value then tells the pane nothing
  // either.
  if (!currentTitle_) return false;
  // A refused name leaves currentTitle_ set, so the edit stays open and set_object_value reports
  // rename_refused.
  if (!check_new_name(name).empty()) return false;
  const int row = rowForTitle(*currentTitle_);
  // The edited row has gone or is built-in, so the edit is closed without a change.
  if (row < 0 || is_builtin(db_[row])) {
    endEditTitle();
    return false;
  }
  // The row is renamed in place and keeps its position and colours; the edit is ended before the
  // pane is told, so the pane sees no rename in progress.
  db_[row].set(kNameKey, Value(name));
  endEditTitle();
  if (pane_ != nullptr) pane_->schemes_renamed();
  return true;
}

bool PalLoader::shouldSelectRow(int row) {
  const Scheme* scheme = getSchemeByRow(row);
  if (scheme == nullptr || !name_of(*scheme)) return false;
  // user_row is the negation of is_builtin; the pane uses it to enable its colour wells and remove
  // button.
  if (pane_ != nullptr) pane_->scheme_row_selected(*scheme, !is_builtin(*scheme));
  return true;
}

// --- The scheme table -------------------------------------------------------------------------

int PalLoader::number_of_rows(const platform::ui::TableView&) { return count(); }

std::optional<std::string> PalLoader::object_value(const platform::ui::TableView&,
                                                   std::string_view column, int row) {
  const Scheme* scheme = getSchemeByRow(row);
  if (column != kNameColumn || scheme == nullptr) return std::nullopt;
  return name_of(*scheme);
}

std::optional<platform::gfx::Colour> PalLoader::text_colour(const platform::ui::TableView&,
                                                            std::string_view column, int row) {
  const Scheme* scheme = getSchemeByRow(row);
  if (column != kNameColumn || scheme == nullptr || !is_builtin(*scheme)) return std::nullopt;
  return kBuiltinText;
}

bool PalLoader::should_edit(platform::ui::TableView&, std::string_view column, int row) {
  const Scheme* scheme = getSchemeByRow(row);
  // Only user rows with a string name start an edit; the recorded name is looked up again in
  // rename_edited, not the row number.
  if (column != kNameColumn || scheme == nullptr || is_builtin(*scheme)) return false;
  const std::optional<std::string> name = name_of(*scheme);
  if (!name) return false;
  beginEditTitle(*name);
  return true;
}

void PalLoader::set_object_value(platform::ui::TableView&, std::string_view column, int row,
                                 const std::string& text) {
  if (column != kNameColumn) return;
  // rename_refused fires only while an edit is still open, so a rename tried with no edit, or one
  // whose row has gone (which ends the edit), reports nothing.
  if (!rename_edited(text) && currentTitle_ && pane_ != nullptr) pane_->rename_refused(row, text);
}

void PalLoader::editing_cancelled(platform::ui::TableView&, std::string_view, int) {
  // Dropping the recorded name also lets the scheme panel close.
  endEditTitle();
}

}  // namespace palettepane
