/*
 * Finds the Dock's preferences file from HOME and adds or removes the candidate window's entry in
 * its bindings dictionary. The edit is made on a copy of that dictionary, so a result equal to the
 * stored one returns Unchanged without writing.
 */
#include "preferences/advancedpane/dock_binding.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/plist.h"

namespace advpane {

using platform::plist::Dictionary;
using platform::plist::Value;

std::filesystem::path dock_preferences_file() {
  const char* home = std::getenv("HOME");
  // An unset or relative HOME gives an empty path, which update_dock_binding reports as NoFile.
  if (home == nullptr || home[0] != '/') return {};
  return std::filesystem::path(home) / "Library/Preferences/com.apple.dock.plist";
}

DockUpdate update_dock_binding(const std::filesystem::path& file, bool assign) {
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return DockUpdate::NoFile;
  std::optional<Value> read = platform::plist::read_file(file, error);
  if (!read || read->as_dictionary() == nullptr) return DockUpdate::NotADictionary;
  Dictionary& dock = *read->as_dictionary();

  const Value* stored = dock.find(kDockBindingsKey);
  const Dictionary* bindings = stored != nullptr ? stored->as_dictionary() : nullptr;
  // A bindings value that is not a dictionary counts as none; assigning then replaces it with a
  // dictionary holding only this entry.
  Dictionary changed = bindings != nullptr ? *bindings : Dictionary();
  if (assign) {
    changed.set(kCandidateWindowIdentifier, Value(kAllSpacesBinding));
  } else if (bindings == nullptr || !changed.erase(kCandidateWindowIdentifier)) {
    return DockUpdate::Unchanged;
  }
  if (bindings != nullptr && changed == *bindings) return DockUpdate::Unchanged;
  dock.set(kDockBindingsKey, Value(std::move(changed)));

  if (!platform::plist::save_atomic(file, *read, error)) {
    std::fprintf(stderr, "AdvancedPane: Cannot write %s: %s\n", file.c_str(),
                 error.message().c_str());
    return DockUpdate::WriteFailed;
  }
  return DockUpdate::Written;
}

}  // namespace advpane
