/*
 * Copies a folder the user chose into the Dictionary folder so that the engine only ever finds a
 * complete copy there. add_dict_folder first checks that the source is a real folder and that
 * neither folder lies inside the other. It then makes a hidden temporary folder inside the
 * Dictionary folder, and copy_tree fills it with the source's folders and regular files. Any
 * folder that already has the target name is moved into that temporary folder, and the copy is
 * renamed into its place. The temporary folder, holding the old folder, is removed on every return
 * once it exists.
 */
#include "preferences/dictionary/dict_copy.h"

#include <stdio.h>
#include <cerrno>
#include <sys/stat.h>

#include <system_error>

#include "platform/files.h"
#include "preferences/dictionary/dict_scan.h"

namespace dictpane {

namespace fs = std::filesystem;

namespace {

// Copies the folder tree: folders and regular files only, links and devices left out.
bool copy_tree(const fs::path& from, const fs::path& to, std::error_code& error) {
  // If `from` cannot be opened, the loop does not run and the set error makes the result false.
  for (const fs::directory_entry& item : fs::directory_iterator(from, error)) {
    // symlink_status does not follow links, so a link is neither a folder nor a regular file here
    // and is skipped.
    const fs::file_status status = item.symlink_status(error);
    if (error) return false;
    const fs::path target = to / item.path().filename();
    if (fs::is_directory(status)) {
      if (!fs::create_directory(target, error)) return false;
      if (!copy_tree(item.path(), target, error)) return false;
    } else if (fs::is_regular_file(status)) {
      // With copy_options::none an existing target makes the copy fail instead of being
      // overwritten.
      if (!fs::copy_file(item.path(), target, fs::copy_options::none, error)) return false;
    }
  }
  return !error;
}

// True when `folder`'s path elements are a prefix of `path`'s, equal paths included. For example,
// /a/b is inside /a, but /ab is not, because its element "ab" differs from "a".
bool is_inside(const fs::path& path, const fs::path& folder) {
  auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

}  // namespace

AddOutcome add_dict_folder(const fs::path& source, const fs::path& dictionaries,
                           std::string* why) {
  std::error_code error;
  struct stat status {};
  // lstat does not follow links, so a link to a folder counts as not a folder.
  if (::lstat(source.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    *why = source.string() + " is not a folder";
    return AddOutcome::NotAFolder;
  }
  if (!platform::files::make_directories(dictionaries, 0700, error)) {
    *why = "cannot make " + dictionaries.string() + ": " + error.message();
    return AddOutcome::Failed;
  }
  // weakly_canonical resolves links and dot elements, so the overlap check compares the places
  // themselves and not their spellings.
  const fs::path real_source = fs::weakly_canonical(source, error);
  const fs::path real_folder = fs::weakly_canonical(dictionaries, error);
  if (error) {
    *why = error.message();
    return AddOutcome::Failed;
  }
  // Replacing would delete the source itself, or the copy would grow inside what it copies.
  if (is_inside(real_source, real_folder) || is_inside(real_folder, real_source)) {
    *why = source.string() + " is already in " + dictionaries.string();
    return AddOutcome::InsideDictionaries;
  }
  // listed_form lowercases the extension, so Words.DICT is added as Words.dict and passes the
  // listing's extension check.
  const fs::path target = dictionaries / listed_form(source.filename().string());

  // Aside, under a hidden name the list and the engine pass over.
  std::optional<fs::path> aside = platform::files::make_temp_directory(dictionaries, ".add.", error);
  if (!aside) {
    *why = "cannot make a folder in " + dictionaries.string() + ": " + error.message();
    return AddOutcome::Failed;
  }
  const fs::path copy = *aside / "copy";
  std::error_code removal;
  if (!fs::create_directory(copy, error) || !copy_tree(source, copy, error)) {
    *why = "cannot copy " + source.string() + ": " + error.message();
    platform::files::remove_tree(*aside, removal);
    return AddOutcome::Failed;
  }
  // The old folder moves into the private folder first, then the copy takes its name.
  const fs::path old = *aside / "old";
  // ENOENT only means that no folder had that name yet, which is not an error.
  const bool had_old = ::rename(target.c_str(), old.c_str()) == 0;
  if (!had_old && errno != ENOENT) {
    *why = "cannot replace " + target.string() + ": " + std::generic_category().message(errno);
    platform::files::remove_tree(*aside, removal);
    return AddOutcome::Failed;
  }
  if (::rename(copy.c_str(), target.c_str()) != 0) {
    *why = "cannot put " + target.string() + " in place: " + std::generic_category().message(errno);
    // If the copy cannot take the name, the old folder is moved back, so the Dictionary folder is
    // left as it was.
    if (had_old) ::rename(old.c_str(), target.c_str());
    platform::files::remove_tree(*aside, removal);
    return AddOutcome::Failed;
  }
  // This also deletes the replaced folder, because it was moved into the temporary folder; the new
  // copy already lies outside it.
  platform::files::remove_tree(*aside, removal);
  return AddOutcome::Added;
}

}  // namespace dictpane
