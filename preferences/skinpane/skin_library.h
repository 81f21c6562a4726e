// The installed skins as the pane lists them: one record per folder under Skins whose name ends
// in "ssf", with the information its skin.ini gives, and the two preview pictures drawn once
// beside each skin.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "candidatewindow/skin/q_borderless_view.h"

namespace skinpane {

inline constexpr const char* kPreviewHorizontal = "__PreviewH.png";
inline constexpr const char* kPreviewVertical = "__PreviewV.png";

struct SkinRecord {
  std::filesystem::path path;  // the skin's folder
  std::string name;
  std::string author;
  std::string version;
  std::string date;
};

// "$HOME/Library/KEP/Skins"; empty when HOME is not an absolute path.
std::filesystem::path skin_folder();

// Creates the skin folder (0755) when the data folder holding it exists; the data folder itself
// is made by whoever owns it. False with `why` when there is no skin folder afterwards.
bool ensure_skin_folder(const std::filesystem::path& folder, std::string* why);

// Prepares `view` to draw previews: no input-mode layout, skin drawing.
void prepare_preview_view(kepskin::QBorderlessView& view);

// Draws the sample page with `scheme` ("scheme_h1" or "scheme_v1") of the skin loaded into
// `view` and writes it as the PNG `file`; false with `why` when it could not be drawn or written.
bool write_preview(kepskin::QBorderlessView& view, const std::string& scheme,
                   const std::filesystem::path& file, std::string* why);

// The skins under `folder`, at all depths in name order, hidden entries and links not followed:
// every folder whose extension is "ssf" (any case) that `view` loads as a skin, with the previews
// it lacks drawn. A folder that is no skin is logged and left out; a missing `folder` lists none.
std::vector<SkinRecord> load_skins(const std::filesystem::path& folder, kepskin::QBorderlessView& view);

// Whether the settings' SkinPath names `record`: compared as the file system compares names,
// byte for byte (case counts), after removing "." parts and doubled separators.
bool names_skin(const SkinRecord& record, const std::string& skin_path);

}  // namespace skinpane
