#include "preferences/skinpane/skin_install.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "preferences/skinpane/skin_library.h"

namespace skinpane {

namespace fs = std::filesystem;

namespace {

// Whether `path` is `folder` or lies inside it, both with their links resolved.
bool lies_within(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path inner = fs::weakly_canonical(path, error);
  if (error) return false;
  const fs::path outer = fs::weakly_canonical(folder, error);
  if (error) return false;
  auto outer_part = outer.begin();
  auto inner_part = inner.begin();
  for (; outer_part != outer.end(); ++outer_part, ++inner_part) {
    if (inner_part == inner.end() || *inner_part != *outer_part) return false;
  }
  return true;
}

}  // namespace

bool is_skin_package_name(const fs::path& file) {
  const std::string name = file.filename().string();
  if (name.size() < 3) return false;
  // Any case, as the open panel takes the type and the list takes the folders.
  return std::equal(name.end() - 3, name.end(), "ssf",
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

fs::path install_skin(const fs::path& archive, const fs::path& skins, std::string* why,
                      const kepskin::PackageLimits& limits) {
  const std::string name = archive.filename().string();
  // The package's rules for a skin name hold for the folder's, whose name keeps the extension.
  if (!kepskin::skin_name_for_package(archive) || name.size() > 255) {
    *why = "\"" + name + "\" cannot name a skin folder";
    return {};
  }
  if (lies_within(archive, skins)) {
    *why = archive.string() + " lies in the skin folder; installing it would replace it";
    return {};
  }
  if (!ensure_skin_folder(skins, why)) return {};
  const fs::path destination = skins / name;
  std::string message;
  if (kepskin::installSkinFile(archive.string(), destination.string(), message, limits) !=
      kepskin::kPackageInstalled) {
    *why = "cannot install " + archive.string() + ": " + message;
    return {};
  }
  // Previews are the pane's own: pictures a package brings under their names are drawn anew.
  for (const char* preview : {kPreviewHorizontal, kPreviewVertical}) ::unlink((destination / preview).c_str());
  return destination;
}

}  // namespace skinpane
