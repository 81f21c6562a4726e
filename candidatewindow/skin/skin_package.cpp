/*
 * Unpacks zip skin packages through platform::archive::unpack. extractSkinFile keeps every entry
 * as it is. installSkinFile and install_skin_package pass arrange_as_skin as a callback that may
 * shorten entry paths or refuse the package. install_skin_package takes the folder name from the
 * archive's file name through skin_name_for_package and creates the skins folder before unpacking.
 * skins_folder creates the data folder, then its Skins subfolder.
 */
#include "candidatewindow/skin/skin_package.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>
#include <vector>

#include "CoreSource/base/datafolder.h"
#include "platform/archive/zip_unpack.h"
#include "platform/files.h"

namespace kepskin {

namespace {

namespace fs = std::filesystem;
using platform::archive::Entry;
using platform::archive::Failure;

constexpr std::size_t kMaxNameBytes = 255;  // one path component, as the file system allows
constexpr const char* kSkinDescription = "skin.ini";

// True only for a file entry whose path has exactly depth + 1 parts ending in skin.ini, matched
// case-sensitively. Depth 0 means the top level and depth 1 means inside one top-level folder.
bool is_description(const Entry& entry, std::size_t depth) {
  return !entry.is_folder && entry.components.size() == depth + 1 && entry.components[depth] == kSkinDescription;
}

// A skin folder holds skin.ini itself: a package with skin.ini at its top stays as it is; one
// whose entries all lie in a single top-level folder holding skin.ini loses that folder.
bool arrange_as_skin(std::vector<Entry>& entries, Failure& failure) {
  // With skin.ini already at the top, the entries are left unchanged.
  if (std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return is_description(e, 0); })) return true;
  const auto not_a_skin = [&] {
    failure = {platform::archive::kArrangementRefused, std::string("the package holds no ") + kSkinDescription +
                                     " at its top or in one top-level folder"};
    return false;
  };
  if (entries.empty()) return not_a_skin();
  // Every entry must share the first entry's top-level name and lie beneath it. A top-level file
  // refuses the package, even one with that same name.
  const std::string& top = entries.front().components.front();
  for (const Entry& entry : entries) {
    const bool inside = entry.components.front() == top && (entry.is_folder || entry.components.size() > 1);
    if (!inside) return not_a_skin();
  }
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return is_description(e, 1); })) {
    return not_a_skin();
  }
  // Drops the shared folder from every path, so "Blue/skin.ini" becomes "skin.ini". The folder's
  // own entry is left with no parts and is removed on the next line.
  for (Entry& entry : entries) entry.components.erase(entry.components.begin());
  std::erase_if(entries, [](const Entry& e) { return e.components.empty(); });
  return true;
}

bool ends_with_package_extension(const std::string& name) {
  constexpr std::string_view extension = ".ssf";
  if (name.size() < extension.size()) return false;
  // Compares the name's last four characters, lowercased, with ".ssf", so "Blue.SSF" matches as
  // well.
  return std::equal(extension.begin(), extension.end(), name.end() - static_cast<long>(extension.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

int extractSkinFile(const std::string& archive, const std::string& destination, std::string& message,
                    const PackageLimits& limits) {
  Failure failure = platform::archive::unpack(archive, destination, limits);
  message = failure.message;
  return failure.status;
}

int installSkinFile(const std::string& archive, const std::string& destination, std::string& message,
                    const PackageLimits& limits) {
  // Differs from extractSkinFile only by arrange_as_skin, which can rename entries or refuse the
  // package as not a skin.
  Failure failure = platform::archive::unpack(archive, destination, limits, arrange_as_skin);
  message = failure.message;
  return failure.status;
}

std::optional<std::string> skin_name_for_package(const fs::path& archive) {
  std::string name = archive.filename().string();
  // Four is the length of ".ssf": "Blue.ssf" gives "Blue". A name that is just ".ssf" becomes
  // empty and is refused.
  if (ends_with_package_extension(name)) name.resize(name.size() - 4);
  // kMaxNameBytes counts bytes, so a name in multibyte characters can be refused with fewer than
  // 255 characters.
  if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos || name.size() > kMaxNameBytes ||
      platform::archive::control_character(name)) {
    return std::nullopt;  // "." and ".." start with a dot too
  }
  return name;
}

std::optional<fs::path> install_skin_package(const fs::path& archive, const fs::path& skins_folder,
                                             std::string& error, const PackageLimits& limits) {
  auto name = skin_name_for_package(archive);
  if (!name) {
    error = "\"" + archive.filename().string() + "\" gives no usable skin name";
    return std::nullopt;
  }
  std::error_code made;
  // Only the parent folder is created here; the destination folder itself is left to the unpacker.
  if (!platform::files::make_directories(skins_folder, 0755, made)) {
    error = "cannot create " + skins_folder.string() + ": " + made.message();
    return std::nullopt;
  }
  const fs::path destination = skins_folder / *name;
  Failure failure = platform::archive::unpack(archive.string(), destination, limits, arrange_as_skin);
  if (failure.status != kPackageInstalled) {
    error = "cannot install " + archive.string() + ": " + failure.message;
    return std::nullopt;
  }
  return destination;
}

std::optional<fs::path> skins_folder(std::string& error) {
  // When the data folder fails without giving an error text, a generic one is used instead.
  if (ime_make_data_folder() != 0) {
    error = ime_data_folder_error();
    if (error.empty()) error = "the data folder cannot be created";
    return std::nullopt;
  }
  fs::path folder = fs::path(QAGetAppSupportPathString()) / "Skins";
  std::error_code made;
  if (!platform::files::make_directories(folder, 0755, made)) {
    error = "cannot create " + folder.string() + ": " + made.message();
    return std::nullopt;
  }
  return folder;
}

}  // namespace kepskin
