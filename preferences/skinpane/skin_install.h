// Installing a skin package (".ssf") as the folder Skins/<file name>: checked and unpacked in
// this process, built aside and swapped in when complete, so a package that fails leaves an
// installed skin of the same name as it was.
#pragma once

#include <filesystem>
#include <string>

#include "candidatewindow/skin/skin_package.h"

namespace skinpane {

// Whether a file name is one the pane installs: it ends in "ssf" (any case).
bool is_skin_package_name(const std::filesystem::path& file);

// Installs `archive` into `skins` as the folder named after the archive's file name (extension
// included). Refused: a name that cannot be a skin folder, a source inside `skins` (installing it
// would replace the source), a package that is not a skin, hostile or damaged. The folder
// installed, or empty with `why`.
std::filesystem::path install_skin(const std::filesystem::path& archive, const std::filesystem::path& skins,
                                   std::string* why, const kepskin::PackageLimits& limits = {});

}  // namespace skinpane
